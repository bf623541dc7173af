// The interface texts that code assembles or shows (kind names, chart words,
// caption words, messages, palletizer words): the 59 entries every language
// file addresses by position, then the texts this program added (journal,
// strength, update, file faults), numbered after them so that a language
// file's message lines after the 59th reach them in the same order. One table
// per process, read by number at the moment of use so that a language applied
// later in the run takes effect.
#pragma once

#include <QString>

namespace kvorlan {

// Entries after the 59 positional ones. A new text goes at the end of this
// list, its Russian text at the end of kAdded in message_table.cpp and its
// translation at the end of the message lines of lang/English.lng, so that
// every entry keeps its number and older language files stay valid.
enum AddedMessage : int {
    LastPositionalMessage = 58,
    // The quote journal's store and its use by the main window.
    MsgJournalFile,
    MsgJournalNotSaved,
    MsgJournalForeign,
    MsgJournalReadOnly,
    MsgJournalNewerVersion,
    MsgJournalLogWithoutShm,
    MsgJournalUnreadable,
    MsgJournalNeedsUpgradeReadOnly,
    MsgJournalDamaged,
    MsgJournalNoDriver,
    MsgJournalNotAFile,
    MsgJournalNoFolder,
    MsgJournalUpgradeFailed,
    MsgJournalWasEmpty,
    MsgJournalCannotWrite,
    MsgJournalQuoteNotSaved,
    MsgJournalQuoteMissing,
    MsgJournalQuoteUnreadable,
    MsgJournalQuotesNotRemoved,
    MsgJournalListUnreadable,
    MsgJournalRecoveryTargetExists,
    MsgJournalNumberingNotSaved,
    MsgJournalRecoveryStopped,
    MsgJournalRecovered,
    MsgJournalBusy,
    MsgJournalFileReadOnly,
    MsgJournalDiskError,
    MsgJournalCorrupt,
    MsgJournalDiskFull,
    MsgJournalCannotOpen,
    MsgJournalNotSqlite,
    MsgJournalUnknownError,
    MsgJournalBadTime,
    MsgJournalNoMigration,
    MsgJournalSaved,
    MsgJournalSavedFor,
    MsgJournalQuoteOf,
    MsgJournalSameTotals,
    MsgJournalPricesChanged,
    MsgJournalSavedOn,
    MsgJournalSaveRecoveredCopy,
    MsgJournalRecoveredCopySuffix,
    MsgJournalRecoveryRunning,
    // The journal window, its exports and its list.
    MsgExportFileNotWritten,
    MsgExportCancelled,
    MsgXlsxNotCreated,
    MsgXlsxIncomplete,
    MsgExportSheetName,
    MsgExportColumnNumber,
    MsgExportColumnDate,
    MsgExportColumnCustomer,
    MsgExportColumnNote,
    MsgExportColumnKind,
    MsgExportColumnLength,
    MsgExportColumnWidth,
    MsgExportColumnHeight,
    MsgExportColumnProfile,
    MsgExportColumnGrade,
    MsgExportColumnLayers,
    MsgExportColumnRoll,
    MsgExportColumnOrder,
    MsgExportColumnItemPrice,
    MsgExportColumnOrderTotal,
    MsgExportColumnAddress,
    MsgExportColumnCity,
    MsgExportColumnChart,
    MsgJournalColumnKind,
    MsgJournalColumnSize,
    MsgJournalColumnBoard,
    MsgJournalColumnOrder,
    MsgJournalComparisonNow,
    MsgJournalCopySaved,
    MsgJournalDeleteQuestion,
    MsgJournalDeleted,
    MsgJournalRestored,
    MsgJournalNothingToExport,
    MsgJournalExported,
    MsgJournalReading,
    MsgJournalCount,
    MsgJournalFound,
    MsgJournalSearchHint,
    MsgJournalOpenTip,
    MsgJournalDuplicateTip,
    MsgLineFileTooManyLines,
    MsgLineFileLineTooLong,
    MsgPriceLineTooLong,
    MsgEctFileUnread,
    MsgEctBadLine,
    MsgEctNotThreeFields,
    MsgEctBadProfile,
    MsgEctBadGrade,
    MsgEctBadFigure,
    MsgEctTypicalTooltip,
    MsgEctMeasuredTooltip,
    MsgStrengthNeedsHeight,
    MsgStrengthNoBoard,
    MsgStrengthStackBelowBox,
    MsgStrengthNoStacking,
    MsgStrengthNoPallet,
    MsgStrengthCautionSquat,
    MsgStrengthCautionTall,
    MsgStrengthCautionStorage,
    MsgStrengthCautionThickness,
    MsgStrengthUnpricedOne,
    MsgStrengthUnpricedMany,
    MsgStrengthPriceUnreadable,
    MsgStrengthPriceListUnread,
    // The palletizer's better layer, its search and its checks; the saved PDF.
    MsgBestLayerProven,
    MsgBestLayerMaybeMore,
    MsgPacksOne,
    MsgPacksFew,
    MsgPacksMany,
    MsgLayerSearchRunning,
    MsgLayerSearchCancelled,
    MsgPalletTooLarge,
    MsgPackNotPositive,
    MsgPalletNegative,
    MsgPackNotWhole,
    MsgPalletFileNotWritten,
    MsgDocumentSavedNotOpened,
    MsgWriteDiskFull,
    MsgWriteQuotaExceeded,
    MsgWriteNoPermission,
    MsgWriteReadOnlyDisk,
    MsgWriteInputOutput,
    MsgWriteNoFolder,
    MsgWriteIsFolder,
    MsgWriteFileTooLarge,
    MsgWriteNameTooLong,
    MsgWriteNoLinks,
    MsgSettingsKeptNote,
    MsgSettingsUnreadLeftAsIs,
    MsgSettingsOldKeptUnchanged,
    MsgSettingsCannotKeepOld,
    MsgSettingsSavedButNotKept,
    MsgCannotWriteFile,
    MsgUpdateChecking,
    MsgUpdateCancel,
    MsgUpdateCheckTimedOut,
    MsgUpdateReplyTooLong,
    MsgUpdateRefusedName,
    MsgUpdateRefusedSize,
    MsgUpdateRefusedLink,
    MsgUpdateRefusedTooLong,
    MsgUpdateRefusedSignature,
    MsgUpdateDownloadTooSlow,
    MsgUpdateCannotStartScript,
    MsgTimeServerRefused,
    // What the platform layer reports (platform_text.h), then the file-write
    // and calculation failures worded above it.
    MsgOverflow,
    MsgFileTooLarge,
    MsgSizeMegabytes,
    MsgSizeOverMegabytes,
    MsgTooManyLines,
    MsgDiskFull,
    MsgDiskQuota,
    MsgNoWriteRights,
    MsgReadOnlyDisk,
    MsgInputOutputError,
    MsgNoSuchFolder,
    MsgFolderInTheWay,
    MsgFileTooLargeForDisk,
    MsgNameTooLong,
    MsgDivisionByZero,
    MsgPackingWindowMissing,
    AddedMessagesEnd
};

class MessageTable {
public:
    // The entries 0 to 58 that every language file's first message lines set.
    static constexpr int PositionalCount = 59;
    static constexpr int Count = AddedMessagesEnd;

    // Entry n (0 to Count - 1); an empty text for a number outside the table.
    static QString text(int n);
    // Replaces entry n; numbers outside the table are ignored.
    static void replace(int n, const QString& text);
    // Puts the built-in Russian texts back and has the platform layer word
    // its reasons from the table (program start, tests).
    static void restoreBuiltIn();
    static QString builtIn(int n);
};

// Short form used throughout: msg(45) is entry 45's current text.
inline QString msg(int n) { return MessageTable::text(n); }

} // namespace kvorlan
