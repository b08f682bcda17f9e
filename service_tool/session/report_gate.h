#pragma once

#include "session/session_report.h"

#include <utility>
#include <vector>

namespace kiv {

// Passes everything to the report, except memo lines while it holds them back: those wait
// until the caller decides whether they are news (release) or not (drop).
class ReportGate final : public SessionReport {
public:
    explicit ReportGate(SessionReport& report) : report_(report) {}

    void holdLines() { holding_ = true; }
    void release() {
        holding_ = false;
        for (const auto& [page, line] : held_)
            report_.addLine(page, line);
        held_.clear();
    }
    void drop() {
        holding_ = false;
        held_.clear();
    }
    bool holding() const { return holding_; }

    void addLine(MemoPage page, const QString& line) override {
        if (holding_)
            held_.emplace_back(page, line);
        else
            report_.addLine(page, line);
    }
    void appendToLastLine(MemoPage page, const QString& text) override {
        if (!holding_)
            report_.appendToLastLine(page, text);
    }
    void clearMemo(MemoPage page) override {
        if (!holding_)
            report_.clearMemo(page);
    }
    void enableButton(ProgramButton button, bool enabled) override {
        report_.enableButton(button, enabled);
    }
    void progress(std::size_t done, std::size_t total, std::chrono::microseconds elapsed) override {
        report_.progress(done, total, elapsed);
    }
    void showProgress(bool shown) override { report_.showProgress(shown); }
    void values(const ControllerSettings& prop) override { report_.values(prop); }
    void controllerOnline(bool online) override { report_.controllerOnline(online); }
    void busy(bool on) override { report_.busy(on); }

private:
    SessionReport& report_;
    bool holding_ = false;
    std::vector<std::pair<MemoPage, QString>> held_;
};

} // namespace kiv
