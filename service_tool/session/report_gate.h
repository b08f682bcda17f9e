#pragma once

#include "session/session_report.h"

#include <functional>
#include <vector>

namespace kiv {

// Passes everything to the report, except what the memos show while it holds them back: lines,
// additions and clears wait, in their order, until the caller decides whether they are news
// (release) or not (drop).
class ReportGate final : public SessionReport {
public:
    explicit ReportGate(SessionReport& report) : report_(report) {}

    void holdLines() { holding_ = true; }
    void release() {
        holding_ = false;
        for (const auto& show : held_)
            show();
        held_.clear();
    }
    void drop() {
        holding_ = false;
        held_.clear();
    }
    bool holding() const { return holding_; }

    void addLine(MemoPage page, const QString& line) override {
        pass([this, page, line] { report_.addLine(page, line); });
    }
    void appendToLastLine(MemoPage page, const QString& text) override {
        pass([this, page, text] { report_.appendToLastLine(page, text); });
    }
    void clearMemo(MemoPage page) override {
        pass([this, page] { report_.clearMemo(page); });
    }
    void enableButton(ProgramButton button, bool enabled) override {
        report_.enableButton(button, enabled);
    }
    void progress(std::size_t done, std::size_t total, std::chrono::microseconds elapsed) override {
        report_.progress(done, total, elapsed);
    }
    void showProgress(bool shown) override { report_.showProgress(shown); }
    void progressEnded(bool complete) override { report_.progressEnded(complete); }
    void values(const ControllerSettings& prop) override { report_.values(prop); }
    void controllerOnline(bool online) override { report_.controllerOnline(online); }
    void busy(bool on) override { report_.busy(on); }

private:
    void pass(std::function<void()> show) {
        if (holding_)
            held_.push_back(std::move(show));
        else
            show();
    }

    SessionReport& report_;
    bool holding_ = false;
    std::vector<std::function<void()>> held_;
};

} // namespace kiv
