# Shared compile options and small helpers for the targets of this project.

add_library(kvorlan_options INTERFACE)
target_compile_options(kvorlan_options INTERFACE -Wall -Wextra)
target_compile_definitions(kvorlan_options INTERFACE
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
if(KVORLAN_WERROR)
  target_compile_options(kvorlan_options INTERFACE -Werror)
endif()
if(KVORLAN_SANITIZE OR KVORLAN_FUZZ)
  target_compile_options(kvorlan_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(kvorlan_options INTERFACE -fsanitize=address,undefined)
endif()

# Source files of one subsystem folder, split into the pure logic and the
# window layer: everything under a "ui" subfolder belongs to the windows.
function(kvorlan_collect_sources dir out_logic out_ui)
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS
    ${dir}/*.cpp ${dir}/*.h ${dir}/*.ui)
  set(_logic)
  set(_ui)
  foreach(f IN LISTS _all)
    # The operating system's own code: *_win.cpp for Windows, *_posix.cpp elsewhere.
    if((WIN32 AND f MATCHES "_posix\\.cpp$") OR (NOT WIN32 AND f MATCHES "_win\\.cpp$"))
      continue()
    endif()
    if(f MATCHES "/ui/")
      list(APPEND _ui ${f})
    else()
      list(APPEND _logic ${f})
    endif()
  endforeach()
  set(${out_logic} ${_logic} PARENT_SCOPE)
  set(${out_ui} ${_ui} PARENT_SCOPE)
endfunction()
