// Build-time tool: turns the manual's HTML into the PDF and the single-file web archive that
// ship beside the program.
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>

namespace {

bool writePdf(const QString& html, const QString& path) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Leaves a text area of 174 by 261 mm on the A4 page of 210 by 297 mm.
    writer.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
    writer.setTitle(QStringLiteral("Kiv_Tarvo_SW Technician's Manual"));
    QTextDocument document;
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(10);
    document.setDefaultFont(font);
    // Has to be set before setHtml, since a default style sheet applies only to HTML inserted
    // after it.
    document.setDefaultStyleSheet(QStringLiteral(
        "table { border-collapse: collapse; } th, td { border: 1px solid #888; padding: 3px; }"
        "h1 { color: #1e4f8a; } code { font-family: 'Liberation Mono'; }"));
    document.setHtml(html);
    document.print(&writer);
    return QFile::exists(path);
}

// Builds a MIME message with a single HTML part. The empty line after each header block separates
// it from what follows, and the closing boundary carries two extra hyphens.
bool writeMht(const QByteArray& html, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray boundary = "----=_Tarvo_Help_Part";
    QByteArray out;
    out += "MIME-Version: 1.0\r\n";
    out += "Subject: Kiv_Tarvo_SW Technician's Manual\r\n";
    out += "Content-Type: multipart/related; boundary=\"" + boundary +
           "\"; type=\"text/html\"\r\n\r\n";
    out += "--" + boundary + "\r\n";
    out += "Content-Type: text/html; charset=\"utf-8\"\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Location: Tarvo_Help.html\r\n\r\n";
    // Base64 has no hyphen in its alphabet, so the manual's text can never be mistaken for the
    // boundary.
    const QByteArray encoded = html.toBase64();
    // MIME allows at most 76 characters on an encoded line: 200 characters become lines of 76, 76
    // and 48.
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + "\r\n";
    out += "\r\n--" + boundary + "--\r\n";
    return file.write(out) == out.size();
}

} // namespace

// Exits with 2 for a wrong call, 1 when a file cannot be read or written and 0 on success, so a
// build step can stop on failure. The archive is not attempted when the PDF fails.
int main(int argc, char* argv[]) {
    // Text layout and fonts need a GUI application object, though no window is opened.
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: help_render manual.html out.pdf out.mht\n");
        return 2;
    }
    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "help_render: cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray html = input.readAll();
    if (!writePdf(QString::fromUtf8(html), QString::fromLocal8Bit(argv[2])) ||
        !writeMht(html, QString::fromLocal8Bit(argv[3]))) {
        std::fprintf(stderr, "help_render: cannot write the help documents\n");
        return 1;
    }
    return 0;
}
