/*
 * Looks for a game's Packs directory by listing where it may be installed and testing each place.
 * The environment (program folders, Steam paths, volumes, home) is turned into an ordered list of
 * candidate paths, some with wildcards, and these are walked segment by segment until a directory
 * passes IsPacksDirectory. The order of the list is the priority, since the first hit wins. One
 * DiscoveryBudget is shared by the whole walk, so a cancel, the deadline or the read count ends it
 * with an empty result.
 */
#include "app/discovery/PacksDirectoryDiscovery.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QStorageInfo>
#include <QtCore/QtGlobal>

#include <optional>

namespace quenwick::app {

namespace packs_directory_discovery_detail {

// A library list is a few lines; a larger file is no list of Steam's.
constexpr qint64 kLibraryListLimit = 1 << 20;

// A "path" entry anywhere in the line, or an older numbered entry as the
// whole line.
constexpr const char* kPathLinePattern = R"re("path"\s+"([^"]+)")re";
// The anchors keep this to lines that hold a number and one value, such as "1" "D:\\Games". The
// value is capture 1 in both patterns, which SteamLibraryFolders relies on.
constexpr const char* kNumberedLinePattern = R"re(^\s*"\d+"\s+"([^"]+)"\s*$)re";

QString join(const QString& base, const QString& relative)
{
    return QDir(base).filePath(relative);
}

QString canonicalOrClean(const QFileInfo& info)
{
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool hasWildcard(const QString& segment)
{
    return segment.contains(QLatin1Char('*')) || segment.contains(QLatin1Char('?')) ||
           segment.contains(QLatin1Char('['));
}

struct SplitCandidate {
    QString root;
    QStringList segments;
};

// A drive path ("C:/..."), a network path ("//server/share/...") or, off
// Windows, a path from "/"; anything else names no place to look.
std::optional<SplitCandidate> splitCandidate(const QString& candidate)
{
    const QString path = QDir::fromNativeSeparators(QDir::cleanPath(candidate));
    // Off Windows a drive path counts as relative and ends here, so the "C:/Games" candidates
    // spend no budget there.
    if (QDir::isRelativePath(path)) {
        return std::nullopt;
    }
    QString root;
    QString rest;
    if (path.size() >= 3 && path[1] == QLatin1Char(':') && path[2] == QLatin1Char('/')) {
        root = path.left(3);
        rest = path.mid(3);
    } else if (path.startsWith(QLatin1String("//"))) {
        const QStringList parts = path.mid(2).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.size() < 2) {
            return std::nullopt;
        }
        root = QStringLiteral("//%1/%2/").arg(parts[0], parts[1]);
        rest = parts.mid(2).join(QLatin1Char('/'));
    } else {
#ifdef Q_OS_WIN
        return std::nullopt;
#else
        if (!path.startsWith(QLatin1Char('/'))) {
            return std::nullopt;
        }
        root = QStringLiteral("/");
        rest = path.mid(1);
#endif
    }
    return SplitCandidate{root, rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)};
}

// The directories a candidate names, in order; empty when the walk ended.
QStringList expandCandidate(const SplitCandidate& candidate, DiscoveryBudget& budget)
{
    // Works level by level: current holds the directories matched so far, and each segment
    // replaces it with their matching children.
    QStringList current{candidate.root};
    for (const QString& segment : candidate.segments) {
        QStringList taken;
        for (const QString& directory : current) {
            // Paid before the disk is touched, one unit per directory and segment. Giving up
            // returns nothing rather than the partial matches, which would be directories above
            // the one sought.
            if (!budget.spend()) {
                return {};
            }
            if (hasWildcard(segment)) {
                const QStringList names = QDir(directory).entryList(
                    {segment}, QDir::Dirs | QDir::NoDot | QDir::NoDotDot, QDir::Name);
                // Names come sorted, so when the limit cuts the list, the first ones by name are
                // kept.
                for (qsizetype index = 0; index < names.size() && index < DiscoveryBudget::kListingLimit; ++index) {
                    taken.append(join(directory, names[index]));
                }
            } else {
                const QString next = join(directory, segment);
                if (QFileInfo(next).isDir()) {
                    taken.append(next);
                }
            }
        }
        // Links that lead to one directory merge here, so its subtree is walked and paid for once.
        current = UniqueExistingDirectories(taken);
        if (current.isEmpty()) {
            return {};
        }
    }
    return current;
}

QString registryText(const char* key, const char* value)
{
    // A missing key or value reads as empty text, which UniqueExistingDirectories later drops.
    const QSettings registry(QLatin1String(key), QSettings::NativeFormat);
    return registry.value(QLatin1String(value)).toString();
}

void appendSteamRoots(QStringList& candidates, const QStringList& roots)
{
    QStringList libraries = UniqueExistingDirectories(roots);
    // Iterates over a copy because the loop appends to libraries. Folders found this way are not
    // searched for further lists. A list may name its own root again, which the second pass for
    // duplicates removes.
    for (const QString& root : QStringList(libraries)) {
        libraries.append(SteamLibraryFolders(root));
    }
    for (const QString& library : UniqueExistingDirectories(libraries)) {
        AppendSteamLibraryCandidates(candidates, library);
    }
}

}  // namespace packs_directory_discovery_detail

// The time limit runs from construction, not from the first spend. The flag is borrowed: it may be
// null, and otherwise must outlive the budget.
DiscoveryBudget::DiscoveryBudget(const std::atomic<bool>* cancelled, std::chrono::steady_clock::duration timeLimit,
                                 std::size_t directoryReads)
    : cancelled_(cancelled), deadline_(std::chrono::steady_clock::now() + timeLimit), remaining_(directoryReads)
{
}

bool DiscoveryBudget::spend()
{
    // exhausted_ is sticky: once set, a cancel flag that is cleared again does not revive the
    // budget. The zero test comes before the decrement, so the count cannot run below zero; with 2
    // reads, two calls succeed and the third fails.
    if (!exhausted_ && (remaining_ == 0 || (cancelled_ != nullptr && cancelled_->load()) ||
                        std::chrono::steady_clock::now() >= deadline_)) {
        exhausted_ = true;
    }
    if (exhausted_) {
        return false;
    }
    --remaining_;
    return true;
}

PacksDiscoveryEnvironment currentPacksDiscoveryEnvironment()
{
    PacksDiscoveryEnvironment environment;
    environment.programFilesX86 = qEnvironmentVariable("ProgramFiles(x86)");
    environment.programFiles = qEnvironmentVariable("ProgramFiles");
#ifdef Q_OS_WIN
    for (const char* key :
         {"HKEY_CURRENT_USER\\Software\\Valve\\Steam", "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Valve\\Steam"}) {
        for (const char* value : {"SteamPath", "InstallPath"}) {
            environment.registrySteamPaths.append(packs_directory_discovery_detail::registryText(key, value));
        }
    }
#else
    environment.homeDirectory = QDir::homePath();
#endif
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isReady() && !volume.rootPath().isEmpty()) {
            environment.volumeRoots.append(volume.rootPath());
        }
    }
    return environment;
}

bool IsPacksDirectory(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir() || !info.isReadable()) {
        return false;
    }
    const QDir directory(info.absoluteFilePath());
    // exists follows links and is false for a dangling one, so the link test accepts a
    // packlist.dat whose target is absent. Without that file two readable .pak files are needed;
    // one is not enough.
    if (QFileInfo::exists(directory.filePath(QStringLiteral("packlist.dat"))) ||
        QFileInfo(directory.filePath(QStringLiteral("packlist.dat"))).isSymLink()) {
        return true;
    }
    return directory.entryList({QStringLiteral("*.pak")}, QDir::Files | QDir::Readable).size() >= 2;
}

QStringList UniqueExistingDirectories(const QStringList& paths)
{
    QStringList unique;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (path.isEmpty() || !info.isDir()) {
            continue;
        }
        // Compared and returned in canonical form, so two spellings of one directory count once,
        // at the first one's position, and results may read differently from the input.
        const QString key = packs_directory_discovery_detail::canonicalOrClean(info);
        if (!unique.contains(key)) {
            unique.append(key);
        }
    }
    return unique;
}

void AppendInstallCandidates(QStringList& candidates, const QString& base)
{
    // An empty base would give a relative path and so point into the working directory.
    if (base.isEmpty()) {
        return;
    }
    for (const char* name : kGameInstallFolderNames) {
        candidates.append(
            packs_directory_discovery_detail::join(base, QStringLiteral("%1/Packs").arg(QString::fromUtf8(name))));
    }
}

// Covers native installs in the library and those inside its Proton prefixes, one per folder under
// compatdata; the wildcard is resolved later by expandCandidate.
void AppendSteamLibraryCandidates(QStringList& candidates, const QString& library)
{
    AppendInstallCandidates(candidates,
                            packs_directory_discovery_detail::join(library, QStringLiteral("steamapps/common")));
    AppendWinePrefixCandidates(
        candidates, packs_directory_discovery_detail::join(library, QStringLiteral("steamapps/compatdata/*/pfx")));
}

// Builds text only, without disk access, so prefix may itself contain wildcards. Each prefix
// yields one path per program folder and game name.
void AppendWinePrefixCandidates(QStringList& candidates, const QString& prefix)
{
    for (const char* programFiles : {"Program Files (x86)", "Program Files"}) {
        for (const char* name : kGameInstallFolderNames) {
            candidates.append(packs_directory_discovery_detail::join(
                prefix,
                QStringLiteral("drive_c/%1/%2/Packs").arg(QLatin1String(programFiles), QString::fromUtf8(name))));
        }
    }
}

QStringList SteamLibraryFolders(const QString& steamRoot)
{
    QFile list(packs_directory_discovery_detail::join(steamRoot, QStringLiteral("steamapps/libraryfolders.vdf")));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    static const QRegularExpression pathLine(QString::fromLatin1(packs_directory_discovery_detail::kPathLinePattern));
    static const QRegularExpression numberedLine(
        QString::fromLatin1(packs_directory_discovery_detail::kNumberedLinePattern));
    QStringList libraries;
    const QString text = QString::fromUtf8(list.read(packs_directory_discovery_detail::kLibraryListLimit));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QRegularExpressionMatch match = pathLine.match(line);
        if (!match.hasMatch()) {
            match = numberedLine.match(line);
        }
        if (!match.hasMatch()) {
            continue;
        }
        // The list escapes backslashes, so D:\\Steam in the file means D:\Steam.
        const QString library = match.captured(1).replace(QLatin1String("\\\\"), QLatin1String("\\"));
        const QFileInfo info(library);
        // A numbered line may hold a value that is no path, such as "10" "200"; what names no
        // directory is dropped here.
        if (info.isDir()) {
            libraries.append(packs_directory_discovery_detail::canonicalOrClean(info));
        }
    }
    return libraries;
}

QStringList BuildPacksDirectoryCandidates(const PacksDiscoveryEnvironment& environment)
{
    QStringList candidates;
    AppendInstallCandidates(candidates, environment.programFilesX86);
    AppendInstallCandidates(candidates, environment.programFiles);
    AppendInstallCandidates(candidates, QStringLiteral("C:/Games"));

    QStringList steamRoots;
    for (const QString& programFiles : {environment.programFilesX86, environment.programFiles}) {
        // An unset variable names no folder (and not the working directory).
        if (!programFiles.isEmpty()) {
            steamRoots.append(packs_directory_discovery_detail::join(programFiles, QStringLiteral("Steam")));
        }
    }
    steamRoots.append(environment.registrySteamPaths);
    packs_directory_discovery_detail::appendSteamRoots(candidates, steamRoots);

    // Each volume is tried as a library itself, through a SteamLibrary folder, and through Games,
    // whose subfolders are taken as Wine prefixes.
    for (const QString& root : environment.volumeRoots) {
        AppendSteamLibraryCandidates(candidates, root);
        AppendSteamLibraryCandidates(candidates,
                                     packs_directory_discovery_detail::join(root, QStringLiteral("SteamLibrary")));
        AppendWinePrefixCandidates(candidates, packs_directory_discovery_detail::join(root, QStringLiteral("Games/*")));
    }

    if (!environment.homeDirectory.isEmpty()) {
        packs_directory_discovery_detail::appendSteamRoots(
            candidates,
            {packs_directory_discovery_detail::join(environment.homeDirectory, QStringLiteral(".steam/steam")),
             packs_directory_discovery_detail::join(environment.homeDirectory, QStringLiteral(".local/share/Steam"))});
        AppendWinePrefixCandidates(
            candidates, packs_directory_discovery_detail::join(environment.homeDirectory, QStringLiteral(".wine")));
    }
    // Keeps the first of equal texts, so the priority order stands.
    candidates.removeDuplicates();
    return candidates;
}

QString FindFirstPacksDirectory(const QStringList& candidates, DiscoveryBudget& budget)
{
    for (const QString& candidate : candidates) {
        const auto split = packs_directory_discovery_detail::splitCandidate(candidate);
        if (!split) {
            continue;
        }
        for (const QString& directory : packs_directory_discovery_detail::expandCandidate(*split, budget)) {
            // The test may list the directory, so it costs a unit too.
            if (!budget.spend()) {
                return {};
            }
            if (IsPacksDirectory(directory)) {
                return packs_directory_discovery_detail::canonicalOrClean(QFileInfo(directory));
            }
        }
        // expandCandidate answers an empty list both for a missing place and for a spent budget;
        // this check tells them apart and stops the search.
        if (budget.exhausted()) {
            return {};
        }
    }
    return {};
}

QString DiscoverPacksDirectory(DiscoveryBudget& budget)
{
    return FindFirstPacksDirectory(BuildPacksDirectoryCandidates(currentPacksDiscoveryEnvironment()), budget);
}

}  // namespace quenwick::app
