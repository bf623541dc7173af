#include "journal/list_page_reader.h"

#include "journal/server_journal.h"

#include <QThread>
#include <atomic>

namespace kvorlan {

namespace {

QString newReaderConnectionName()
{
    static std::atomic<int> counter { 0 };
    return QStringLiteral("kvorlan-list-pages-%1").arg(++counter);
}

// Longer than any one wait on the server is allowed to take.
constexpr unsigned long StopWaitMs = 6000;

} // namespace

ListPageReader::ListPageReader(JournalStore::Source source, Done done)
    : shared_(std::make_shared<Shared>())
{
    shared_->source = std::move(source);
    shared_->done = std::move(done);
    thread_.reset(QThread::create([shared = shared_] { run(shared); }));
    thread_->start();
}

ListPageReader::~ListPageReader()
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        shared_->pending.reset();
        shared_->done = nullptr;
    }
    shared_->wake.notify_one();
    if (!thread_->wait(StopWaitMs)) {
        QThread* thread = thread_.release();
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    }
}

void ListPageReader::request(int generation, const QuoteQuery& query, qint64 offset, int limit, bool counted)
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->pending = Request { generation, query, offset, limit, counted };
    }
    shared_->wake.notify_one();
}

void ListPageReader::run(const std::shared_ptr<Shared>& shared)
{
    const QString connection = newReaderConnectionName();
    for (;;) {
        Request request;
        {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock, [&shared] { return shared->stopping || shared->pending; });
            if (shared->stopping)
                break;
            request = std::move(*shared->pending);
            shared->pending.reset();
        }
        JournalStore::Page page;
        QString error;
        const bool read = ServerJournal::readPage(
            connection, shared->source, request.query, request.offset, request.limit, request.counted, &page, &error);
        // Under the lock: the reader cannot go while its caller is told.
        std::lock_guard lock(shared->mutex);
        if (shared->done && !shared->stopping)
            shared->done(request.generation, read ? std::optional(std::move(page)) : std::nullopt, error);
    }
    ServerJournal::closeConnection(connection);
}

} // namespace kvorlan
