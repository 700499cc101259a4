#pragma once

#include "base/WorkThreads.h"
#include "documents/DocumentInputs.h"
#include "validation/DocumentValidation.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace brisolt {

class RenderService;

// What the viewer shows of one document's checks (validation/DocumentValidation): the verdict
// of its list column and the lines of its findings panel.
struct DocumentCheck {
    int row = -1;      // the list model's row it belongs to
    QString verdict;   // "✓ Geçerli", "✗ 3 bulgu" or "İmzasız"
    int sortKey = 0;   // valid first, then unsigned, then by the number of findings
    QStringList lines; // the panel's text, a Turkish lead line first
};

// The panel's lines for a document's checks: a lead line with the verdict, the findings as the
// checks word them (the authority's messages as written), then the signature's status.
QStringList checkLines(const QString& verdict, const QStringList& details);

// Checks listed documents (schema, the authority's rules, arithmetic, signature) one at a time in a
// SerialThread of its own (base/WorkThreads.h), so that neither the window's thread nor the pool
// that lists and renders documents waits for it. The checks run in a render worker of that
// thread, under the worker's caps (validation/ValidationInWorker.h): a document that crosses one
// is "Denetlenemedi" with the reason, and the next one gets a fresh worker. An envelope is checked
// once for all its rows. Results arrive in the asking thread's event loop through checked(), in
// the order given. Starting again or cancelling drops what is still to come; destroying the
// object cancels and waits for the document being checked.
class DocumentChecking : public QObject
{
    Q_OBJECT

public:
    struct Item {
        int row = -1;
        InputDocument input;
        QString id; // the document's number; finds it among an envelope's results
    };

    explicit DocumentChecking(QObject* parent = nullptr);
    ~DocumentChecking() override;

    // Trusted root certificates for the signatures' chains; empty, missing or without a
    // certificate: none.
    void setTrustedRootsFolder(const QString& folder) { m_trustedRoots = folder; }

    void start(const QList<Item>& items);
    void cancel();
    bool isRunning() const;

    // The single thread the checks run in. Tests occupy it to see the window answer while checks
    // wait.
    SerialThread& thread() { return m_thread; }

    // Checks the bytes of an input (a document, or a whole envelope) named `inputName`.
    using Validator = std::function<QList<validation::DocumentValidation>(
        const QByteArray& bytes, const QString& inputName)>;
    // validation::validateInWorker() in the worker of `service`, with these roots.
    static Validator workerValidator(RenderService& service, const QString& trustedRoots);

    // The checks of `items` in order, each handed to `deliver` (which returns false to stop).
    // The documents of one envelope share one check of the envelope: it is read and validated
    // at its first row and its results kept until its last row has had its share.
    static void checkAll(const QList<Item>& items, const Validator& validate,
                         const std::function<bool(const DocumentCheck&)>& deliver);

    // One document's checks, on the calling thread, in the worker of `service`.
    static DocumentCheck check(const Item& item, const QString& trustedRoots,
                               RenderService& service);
    // The same in a worker started for this check.
    static DocumentCheck check(const Item& item, const QString& trustedRoots);

signals:
    void checked(const brisolt::DocumentCheck& check);
    void finished();

private:
    // The service of the checks' thread: made, used and ended there.
    RenderService& threadService();

    SerialThread m_thread{SerialThread::WhenIdle::Stays};
    std::unique_ptr<RenderService> m_service;
    QFutureWatcher<DocumentCheck>* m_watcher = nullptr;
    QString m_trustedRoots;
};

} // namespace brisolt
