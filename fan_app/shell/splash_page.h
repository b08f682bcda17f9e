#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace talso::screens {
class SvgImage;
}

namespace talso::shell {

// major.minor.release of the program's build version; empty if it cannot be read.
QString programVersion();
// Same, from a version text such as "1.2.3" or "1.2.3.4" (the build number is not shown).
QString programVersionFrom(const QString& buildVersion);

// The splash page (widget object "Form2") shown while the main window is being built.
class SplashPage : public QWidget {
    Q_OBJECT
public:
    explicit SplashPage(QWidget* parent = nullptr);

    void loadMainWindow();
    void fitToWindow();

    screens::SvgImage* imageBrand = nullptr;
    QLabel* labelVersioOfProgram = nullptr;

signals:
    // TLoad_main_form's hand-over: the UI thread now builds the main window.
    void loadMainForm();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // TLoad_main_form's delay between the splash page being shown and the main window's build.
    QTimer loadTimer_;
};

} // namespace talso::shell
