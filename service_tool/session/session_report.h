#pragma once

#include "controller/controller_settings.h"

#include <QString>

#include <chrono>
#include <cstddef>

namespace kiv {

// The two status memos: Memo1 on Program Mode, Memo2 on Control Mode.
enum class MemoPage { Program, Control };

// The buttons of Program Mode the connection enables and disables.
enum class ProgramButton { Change, FirmwareFile, Write };

// Where a device session says what happens. The window shows it on its pages; the command
// line prints the memo lines and the progress.
class SessionReport {
public:
    virtual ~SessionReport() = default;

    virtual void addLine(MemoPage page, const QString& line) = 0;
    // Text added to the end of the last line (the progress dots).
    virtual void appendToLastLine(MemoPage, const QString&) {}
    virtual void clearMemo(MemoPage) {}
    virtual void enableButton(ProgramButton, bool) {}
    // Bytes moved over the line out of all, and the time the writing has taken so far.
    virtual void progress(std::size_t, std::size_t, std::chrono::microseconds) {}
    // The progress of an update is shown from its start until the next operation.
    virtual void showProgress(bool) {}
    // The update's writing is over: complete, or stopped where the progress last stood.
    virtual void progressEnded(bool) {}
    // The controller's record as last read from it.
    virtual void values(const ControllerSettings&) {}
    // False while the controller of work mode does not answer: the values are not live.
    virtual void controllerOnline(bool) {}
    // True while an operation that must not be interrupted runs (the firmware update).
    virtual void busy(bool) {}
};

} // namespace kiv
