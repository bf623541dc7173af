// Reads pages of the journal's list from a store that searches itself (the
// office's server) on a thread of its own, over one connection it keeps, so
// that the window never waits for the server.
//
// Only the newest request counts: one asked while another is still waiting
// takes its place, and the answer of one that was running when a newer came
// is handed over with its own generation for the caller to drop.
#pragma once

#include "journal/journal_store.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QThread;

namespace kvorlan {

class ListPageReader {
public:
    // Called on the reader's thread with the request's generation, the page
    // (nullopt on failure) and the reason it failed; never after the reader
    // is gone.
    using Done = std::function<void(int generation, std::optional<JournalStore::Page> page, const QString& error)>;

    ListPageReader(JournalStore::Source source, Done done);
    // Waits a little for a page being read; a server that does not answer
    // even then is left to the thread, which ends by itself.
    ~ListPageReader();
    ListPageReader(const ListPageReader&) = delete;
    ListPageReader& operator=(const ListPageReader&) = delete;

    // At most limit rows from offset on; the counts too when counted.
    void request(int generation, const QuoteQuery& query, qint64 offset, int limit, bool counted);

private:
    struct Request {
        int generation = 0;
        QuoteQuery query;
        qint64 offset = 0;
        int limit = 0;
        bool counted = false;
    };
    // What the thread shares with the reader, and keeps when the reader goes first.
    struct Shared {
        JournalStore::Source source;
        Done done;
        std::mutex mutex;
        std::condition_variable wake;
        std::optional<Request> pending;
        bool stopping = false;
    };
    static void run(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> shared_;
    std::unique_ptr<QThread> thread_;
};

} // namespace kvorlan
