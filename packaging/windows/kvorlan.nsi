; Kvorlan's installer: one user's copy, no administrator rights.
; Built by scripts/windows-package.sh, which defines
;   VERSION   the program's four-part version, e.g. 8.0.0.0
;   FILES     an include file: the File lines of the program's files (the
;             deployed bin folder with the language files)
;   UNFILES   an include file: the Delete/RMDir lines that remove exactly those
;   EXTRAS    the folder of files installed only where absent (ectlist.txt)
;   ICON      the program's icon
;   OUTFILE   the installer to write
; The program keeps its settings, prices and journal in its working folder, which
; is the installation folder (the shortcuts start it there), and replaces its
; own Kvorlan.exe when it updates: the folder has to be the user's own.

Unicode true
; A 64-bit installer for the 64-bit program (it also runs where only 64-bit
; programs can, as under a Wine without its 32-bit half).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define APPNAME "Kvorlan"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kvorlan"

Name "${APPNAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Kvorlan"
InstallDirRegKey HKCU "${UNINST_KEY}" "InstallLocation"
BrandingText "${APPNAME} ${VERSION}"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "${APPNAME}"
VIAddVersionKey /LANG=0 "FileDescription" "${APPNAME} setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" ""

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\Kvorlan.exe"
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one used where the system's matches neither.
!insertmacro MUI_LANGUAGE "Russian"
!insertmacro MUI_LANGUAGE "English"

LangString ProgramRunning ${LANG_RUSSIAN} "Программа Kvorlan запущена из папки $INSTDIR ($R0). Закройте её и нажмите «Повтор»."
LangString ProgramRunning ${LANG_ENGLISH} "Kvorlan is running from $INSTDIR ($R0). Close it and press Retry."
LangString UnProgramName ${LANG_RUSSIAN} "Программа Kvorlan"
LangString UnProgramName ${LANG_ENGLISH} "The Kvorlan program"
LangString UnUserFilesName ${LANG_RUSSIAN} "Файлы пользователя"
LangString UnUserFilesName ${LANG_ENGLISH} "The user's files"
LangString UnProgramDesc ${LANG_RUSSIAN} "Программы, библиотеки, файлы языков, ярлыки и запись в списке установленных программ."
LangString UnProgramDesc ${LANG_ENGLISH} "The programs, their libraries, the language files, the shortcuts and the entry among installed programs."
LangString UnUserFilesDesc ${LANG_RUSSIAN} "Настройки, цены и журнал расчётов: data.txt, prlist.txt, journal.sqlite, ectlist.txt, palletize.ini, offer.ini, install.ini. Без отметки остаются в папке."
LangString UnUserFilesDesc ${LANG_ENGLISH} "Settings, prices and the quote journal: data.txt, prlist.txt, journal.sqlite, ectlist.txt, palletize.ini, offer.ini, install.ini. Unticked, they stay in the folder."


; Sets $R0 to the first of the two programs in $INSTDIR that cannot be opened
; for writing (a running program's file cannot), or to "" when both can.
!macro FindRunningProgram UN
Function ${UN}FindRunningProgram
  StrCpy $R0 ""
  ${If} ${FileExists} "$INSTDIR\Kvorlan.exe"
    ClearErrors
    FileOpen $0 "$INSTDIR\Kvorlan.exe" a
    ${If} ${Errors}
      StrCpy $R0 "Kvorlan.exe"
      Return
    ${EndIf}
    FileClose $0
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\kvorlan-calc.exe"
    ClearErrors
    FileOpen $0 "$INSTDIR\kvorlan-calc.exe" a
    ${If} ${Errors}
      StrCpy $R0 "kvorlan-calc.exe"
      Return
    ${EndIf}
    FileClose $0
  ${EndIf}
FunctionEnd

; Asks the user to close the program until it is closed; Cancel (and, when
; silent, the first finding) ends the run with exit code 3, nothing changed.
Function ${UN}WaitForProgramClosed
  ${Do}
    Call ${UN}FindRunningProgram
    ${If} $R0 == ""
      Return
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(ProgramRunning)" /SD IDCANCEL IDRETRY retry
    SetErrorLevel 3
    Quit
    retry:
  ${Loop}
FunctionEnd
!macroend
!insertmacro FindRunningProgram ""
!insertmacro FindRunningProgram "un."

Function StartProgram
  ; The working folder of the started program is the installation folder.
  SetOutPath "$INSTDIR"
  Exec '"$INSTDIR\Kvorlan.exe"'
FunctionEnd

Section "Kvorlan" SecProgram
  SectionIn RO
  Call WaitForProgramClosed

  ; The program's own files, replaced on every installation.
  SetOverwrite on
  !include "${FILES}"

  ; Files the user may edit: installed only where absent.
  SetOutPath "$INSTDIR"
  SetOverwrite off
  File "${EXTRAS}\ectlist.txt"
  SetOverwrite on

  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; The shortcuts start the program in the installation folder.
  SetOutPath "$INSTDIR"
  CreateDirectory "$SMPROGRAMS\Kvorlan"
  CreateShortcut "$SMPROGRAMS\Kvorlan\Kvorlan.lnk" "$INSTDIR\Kvorlan.exe" "" "$INSTDIR\Kvorlan.exe" 0
  CreateShortcut "$DESKTOP\Kvorlan.lnk" "$INSTDIR\Kvorlan.exe" "" "$INSTDIR\Kvorlan.exe" 0

  WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "${APPNAME}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\Kvorlan.exe,0"
  WriteRegStr HKCU "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

Section "un.$(UnProgramName)" SecUnProgram
  SectionIn RO
  Call un.WaitForProgramClosed
  !include "${UNFILES}"
  ; What the program's own update leaves behind.
  Delete "$INSTDIR\Kvorlan.exe.new"
  Delete "$INSTDIR\ren.bat"
  Delete "$INSTDIR\Uninstall.exe"
  Delete "$SMPROGRAMS\Kvorlan\Kvorlan.lnk"
  RMDir "$SMPROGRAMS\Kvorlan"
  Delete "$DESKTOP\Kvorlan.lnk"
  DeleteRegKey HKCU "${UNINST_KEY}"
SectionEnd

; The files the user makes or edits in the folder: never shipped over (the
; installer writes none of them but ectlist.txt, and that one only where
; absent) and kept unless the user ticks their removal.
Section /o "un.$(UnUserFilesName)" SecUnUserFiles
  Delete "$INSTDIR\data.txt"
  Delete "$INSTDIR\data.txt.bad"
  Delete "$INSTDIR\prlist.txt"
  Delete "$INSTDIR\journal.sqlite"
  Delete "$INSTDIR\journal.sqlite-wal"
  Delete "$INSTDIR\journal.sqlite-shm"
  Delete "$INSTDIR\journal.sqlite-journal"
  Delete "$INSTDIR\ectlist.txt"
  Delete "$INSTDIR\palletize.ini"
  Delete "$INSTDIR\offer.ini"
  Delete "$INSTDIR\offer.ini.bad"
  Delete "$INSTDIR\install.ini"
SectionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecUnProgram} $(UnProgramDesc)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecUnUserFiles} $(UnUserFilesDesc)
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END

Section "-un.Folder"
  ; Only when empty: files the user put there stay.
  RMDir "$INSTDIR"
SectionEnd

Function un.onInit
  ; "/REMOVEUSERFILES" on the command line ticks the user's files' removal,
  ; for a silent uninstallation that leaves nothing behind.
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVEUSERFILES" $1
  ${IfNot} ${Errors}
    SectionGetFlags ${SecUnUserFiles} $1
    IntOp $1 $1 | ${SF_SELECTED}
    SectionSetFlags ${SecUnUserFiles} $1
  ${EndIf}
FunctionEnd
