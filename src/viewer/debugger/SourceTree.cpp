/*
 * Reads the source tree into memory, flattens it into rows for a folder view, and maps paths
 * reported by the debugger back to tree paths. Tree paths are relative, use '/' and begin with
 * "src/", and the other functions rely on that form to find folders, names and depths. Folders are
 * not stored anywhere: they are derived from the file paths whenever the rows are built.
 */
#include "viewer/debugger/SourceTree.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QVariantMap>

#include <algorithm>

namespace quenwick::viewer {

namespace source_tree_detail {

// For a file row, `file` points into the caller's vector, so an entry must not outlive that vector
// or a change to its size. Folder rows keep it null.
struct TreeEntry {
    QString path;
    bool directory = false;
    const SourceFile* file = nullptr;
};

// Tree order: a folder before what it holds, and a folder's entries by name.
// Paths compare segment by segment ('/' below every other character), so a
// file "a.cpp" never falls between a folder "a" and its contents.
QString TreeOrderKey(const QString& path)
{
    QString key = path;
    // '.' sorts just below '/', so plain text order would put "a.cpp" before "a/b.cpp". With
    // character 1 as the separator, "a/b.cpp" comes first.
    key.replace(QLatin1Char('/'), QChar(1));
    return key;
}

bool TreeOrderLess(const TreeEntry& left, const TreeEntry& right)
{
    // A folder and a file of the same path would otherwise compare equal and land in either order.
    if (left.path == right.path) {
        return left.directory && !right.directory;
    }
    return TreeOrderKey(left.path) < TreeOrderKey(right.path);
}

// Tests the ancestors, not the path itself: "src/a/b.cpp" needs "src" and "src/a" expanded. A path
// without a slash is visible at once, and a collapsed ancestor hides deeper folders even if they
// are still in the set.
bool Visible(const QString& path, const QSet<QString>& expandedFolders)
{
    for (qsizetype slash = path.indexOf(QLatin1Char('/')); slash >= 0;
         slash = path.indexOf(QLatin1Char('/'), slash + 1)) {
        if (!expandedFolders.contains(path.left(slash))) {
            return false;
        }
    }
    return true;
}

}  // namespace source_tree_detail

QStringList SplitSourceLines(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    // Pairs must go before lone CRs, or each CR LF would become two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // split() gives at least one element, so last() is valid. Empty text ends as no lines, and
    // "a\n\n" as "a" and one empty line.
    if (lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

std::vector<SourceFile> ReadSourceTree(const QString& root, const QString& workerSourceRoot)
{
    const QDir rootDirectory(root);
    QStringList paths;
    QDirIterator walk(rootDirectory.filePath(QStringLiteral("src")), QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        paths.push_back(rootDirectory.relativeFilePath(walk.next()));
    }

    const QDir nativeRoot(QDir::cleanPath(workerSourceRoot));
    std::vector<SourceFile> files;
    files.reserve(std::size_t(paths.size()));
    for (const QString& path : paths) {
        QFile file(rootDirectory.filePath(path));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        files.push_back(LoadedSourceFile(path, nativeRoot.filePath(path), SplitSourceLines(file.readAll())));
    }
    // The directory walk promises no order. This is plain path order, which differs from the order
    // of the folder view.
    std::sort(files.begin(), files.end(),
              [](const SourceFile& left, const SourceFile& right) { return left.path < right.path; });
    return files;
}

QVariantList FileTreeEntries(const std::vector<SourceFile>& files, const FileTreeState& state)
{
    using namespace source_tree_detail;
    // A set, because files in the same folder yield the same ancestors again and again.
    QSet<QString> folders;
    for (const SourceFile& file : files) {
        for (qsizetype slash = file.path.indexOf(QLatin1Char('/')); slash >= 0;
             slash = file.path.indexOf(QLatin1Char('/'), slash + 1)) {
            folders.insert(file.path.left(slash));
        }
    }

    std::vector<TreeEntry> entries;
    for (const QString& folder : folders) {
        if (Visible(folder, state.expandedFolders)) {
            entries.push_back({folder, true, nullptr});
        }
    }
    for (const SourceFile& file : files) {
        if (Visible(file.path, state.expandedFolders)) {
            entries.push_back({file.path, false, &file});
        }
    }
    std::sort(entries.begin(), entries.end(), TreeOrderLess);

    QVariantList rows;
    rows.reserve(qsizetype(entries.size()));
    for (const TreeEntry& entry : entries) {
        bool modified = false;
        bool breakpoint = false;
        if (entry.directory) {
            // The trailing slash keeps the folder "src/a" from claiming "src/ab.cpp".
            const QString prefix = entry.path + QLatin1Char('/');
            // Files hidden by collapsed folders are counted too, so a closed folder still shows
            // that something below it is edited or has a breakpoint.
            for (const SourceFile& file : files) {
                if (file.path.startsWith(prefix)) {
                    modified = modified || file.HasEdits();
                    breakpoint = breakpoint || !file.breakpointLineIds.isEmpty();
                }
            }
        } else {
            modified = entry.file->HasEdits();
            breakpoint = !entry.file->breakpointLineIds.isEmpty();
        }
        // Depth is the number of slashes: "src" has 0 and "src/viewer/a.cpp" has 2.
        QVariantMap row{
            {QStringLiteral("path"), entry.path},
            {QStringLiteral("name"), entry.path.section(QLatin1Char('/'), -1)},
            {QStringLiteral("depth"), int(entry.path.count(QLatin1Char('/')))},
            {QStringLiteral("directory"), entry.directory},
            {QStringLiteral("expanded"), entry.directory && state.expandedFolders.contains(entry.path)},
            {QStringLiteral("modified"), modified},
            {QStringLiteral("breakpoint"), breakpoint},
            {QStringLiteral("selected"), !entry.directory && entry.path == state.selectedFilePath},
        };
        // Folder rows carry no "active" key at all, so a reader of the rows must cope with its
        // absence.
        if (!entry.directory) {
            row.insert(QStringLiteral("active"), entry.path == state.activeFilePath);
        }
        rows.push_back(row);
    }
    return rows;
}

QString CleanDebuggerPath(const QString& path)
{
    // Backslashes are converted on Windows alone; elsewhere they are ordinary characters in a file
    // name.
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

// Tries the most exact rule first: the worker's root, then the last "/src/", then the file name
// alone. Comparisons are case-sensitive.
QString MapDebuggerPath(const QString& reportedPath, const QString& workerSourceRoot,
                        const std::vector<SourceFile>& files)
{
    const QString path = CleanDebuggerPath(reportedPath);
    const QString root = CleanDebuggerPath(workerSourceRoot);
    // With an empty root the prefix would be "/" and match any absolute Unix path. The result is
    // not checked against `files`, so it can name a file that is not loaded.
    if (!root.isEmpty() && path.startsWith(root + QLatin1Char('/'))) {
        return path.mid(root.size() + 1);
    }

    const auto hasPath = [&files](const QString& candidate) {
        return std::any_of(files.begin(), files.end(),
                           [&candidate](const SourceFile& file) { return file.path == candidate; });
    };
    // Adding 1 drops the leading slash but keeps "src/". For "/x/src/y/src/a.cpp" just "src/a.cpp"
    // is tried, and it counts only if the tree has it.
    const qsizetype src = path.lastIndexOf(QStringLiteral("/src/"));
    if (src >= 0 && hasPath(path.mid(src + 1))) {
        return path.mid(src + 1);
    }

    const QString name = QFileInfo(path).fileName();
    QString found;
    for (const SourceFile& file : files) {
        if (file.path.section(QLatin1Char('/'), -1) == name) {
            // A second file of that name makes the answer ambiguous, so none is given rather than
            // the first.
            if (!found.isEmpty()) {
                return {};
            }
            found = file.path;
        }
    }
    return found;
}

}  // namespace quenwick::viewer
