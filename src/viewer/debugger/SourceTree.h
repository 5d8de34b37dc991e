#pragma once

#include "viewer/debugger/SourceFile.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include <vector>

// The reference source tree: reading it, showing it as a folder tree, and
// finding a file from the paths LLDB reports.
namespace quenwick::viewer {

// The lines of a source text: CR LF and lone CR become line feeds, and a
// final line break adds no empty line.
QStringList SplitSourceLines(const QByteArray& bytes);

// Every file below `root`/src (a resource root such as ":/simulation-debug"
// or a folder), read, split and highlighted in both themes, sorted by path.
// The paths are relative to `root`; `nativePath` joins them to
// `workerSourceRoot`. A file that cannot be read is left out. Touches no
// shared state, so it runs on a pool thread.
std::vector<SourceFile> ReadSourceTree(const QString& root, const QString& workerSourceRoot);

struct FileTreeState {
    QSet<QString> expandedFolders;
    QString selectedFilePath;
    QString activeFilePath;
};

// The visible rows of the file tree: folders and files whose ancestors are
// all expanded, each folder before what it holds.
QVariantList FileTreeEntries(const std::vector<SourceFile>& files, const FileTreeState& state);

// A file's `path` from a path LLDB reported (full, below the worker's source
// root, below some ".../src/", or a bare name that one file has); empty when
// none fits.
QString MapDebuggerPath(const QString& reportedPath, const QString& workerSourceRoot,
                        const std::vector<SourceFile>& files);

// Separators as '/', "." and ".." resolved.
QString CleanDebuggerPath(const QString& path);

}  // namespace quenwick::viewer
