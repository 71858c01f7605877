/*
 * Turns filter texts of the "name|patterns|..." form into the name filters of Qt's file dialog and
 * runs that dialog. AskOpenFileNames passes its text through DialogNameFilters, which widens each
 * pattern to both letter cases, and OpenVideoFilter builds such a text from the container table.
 * Nothing is kept between calls.
 */
#include "editor/DialogFilters.h"

#include <QFileDialog>
#include <QString>

#include <string>

#include "widgets/DialogFilters.h"

namespace {

constexpr const char *videoContainers[] = {
    "3GP", "ASF", "AVI", "AVM",  "AVS", "DAT", "FLV", "MKV", "MOV", "MP4", "MPEG", "MPG",
    "NSV", "OGM", "RM",  "RMVB", "TP",  "TS",  "VOB", "WMV", "VRO", "MTS", "M2TS", "M2T"};

// A name that already lists its patterns in brackets loses them: Qt reads the last brackets.
QString withoutPatternList(QString name) {
    name = name.trimmed();
    if (name.endsWith(')')) {
        const qsizetype open = name.lastIndexOf('(');
        if (open >= 0)
            name = name.left(open).trimmed();
    }
    return name;
}

} // namespace

QStringList DialogNameFilters(std::string_view filter) {
    const QStringList parts = QString::fromUtf8(filter.data(), qsizetype(filter.size())).split('|');
    QStringList result;
    // Parts are taken in pairs, so a trailing name without patterns is dropped: "A|*.a|B" gives
    // three parts, and at i = 2 the test 3 < 3 ends the loop.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &raw : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
            const QString pattern =
                QString::fromStdString(CaseFreePattern(raw.trimmed().toStdString()));
            // Duplicates are looked for among the widened patterns, not the text as written.
            if (!pattern.isEmpty() && !patterns.contains(pattern))
                patterns << pattern;
        }
        if (patterns.isEmpty())
            continue;
        result << withoutPatternList(parts[i]) + " (" + patterns.join(' ') + ")";
    }
    return result;
}

std::string OpenVideoFilter() {
    std::string all;
    for (const char *ext : videoContainers)
        all += std::string(all.empty() ? "" : ";") + "*." + ext;
    std::string filter = "Все форматы видео|" + all;
    for (const char *ext : videoContainers)
        filter += std::string("|") + ext + "|*." + ext;
    return filter;
}

std::vector<std::string> AskOpenFileNames(QWidget *Owner, std::string_view Filter, bool Multiple) {
    QFileDialog dialog(Owner);
    dialog.setFileMode(Multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // Hides the bracketed pattern list, which is hard to read once widened to forms like
    // "*.[mM][pP]4".
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(DialogNameFilters(Filter));
    std::vector<std::string> files;
    if (dialog.exec() == QDialog::Accepted)
        for (const QString &file : dialog.selectedFiles())
            files.push_back(file.toStdString());
    return files;
}
