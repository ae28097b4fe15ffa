// SIGTERM, SIGINT and SIGHUP (logout, shutdown, `kill`, Ctrl+C, a closed terminal) turned into a
// Qt signal on the UI thread, so that the program closes in order (the same path as the window's
// close box) instead of dying with its watch box and window position unsaved.
//
// The handler does nothing but write the signal's number into a pipe; a socket notifier reads
// it in the event loop. One object at a time; its destruction puts the former handlers back.
#pragma once

#include <QObject>
#include <csignal>

class QSocketNotifier;

namespace tarnwick {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers at once: from here on the signals no longer end the program. They
    // are delivered (as `requested`) only after Listen(), from the event loop; those that came
    // before wait in the pipe.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    void Listen();

signals:
    void requested(int signalNumber);

private:
    void Drain();

    int fds_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction old_[3] = {};
};

}  // namespace tarnwick
