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
    MsgOfferQuantityNotNumber,
    MsgOfferQuantityNotPositive,
    MsgOfferQuantityTwice,
    MsgOfferQuantityTooMany,
    MsgOfferQuantityNone,
    MsgBatchTooManyRows,
    MsgBatchTooLarge,
    MsgBatchUnreadable,
    MsgBatchNoHeader,
    MsgBatchFieldCount,
    MsgBatchBadChoice,
    MsgBatchBadPosition,
    MsgOfferSettingsUnreadable,
    MsgOfferSettingsDamaged,
    MsgOfferSettingsNotKept,
    MsgOfferLogoMissing,
    MsgOfferLogoTooLarge,
    MsgOfferLogoNotImage,
    MsgOfferVatRateBad,
    MsgOfferValidityBad,
    MsgOfferVatIncluded,
    MsgOfferVatAdded,
    MsgOfferNothingCalculated,
    MsgOfferJournalNotSaved,
    MsgOfferNotWritten,
    MsgOfferNoneSaved,
    MsgOfferSavedNote,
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
    // Puts the built-in Russian texts back (program start, tests).
    static void restoreBuiltIn();
    static QString builtIn(int n);
};

// Short form used throughout: msg(45) is entry 45's current text.
inline QString msg(int n) { return MessageTable::text(n); }

} // namespace kvorlan
