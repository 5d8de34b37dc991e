#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <chrono>
#include <cstddef>

// Finding the game's installed Packs directory where it usually lives: the
// program-files folders, Steam libraries with their Proton prefixes, Wine
// prefixes, and Steam libraries at the root of every mounted volume. A
// candidate is a path whose segments may hold wildcards ('*', '?', '['),
// matched against the subdirectories at that level. Any thread.
namespace quenwick::app {

// The game's install folders: each edition run together and spelled out.
inline constexpr const char* kGameInstallFolderNames[] = {"TalvoriRacing", "Talvori Racing", "Talvori Racing Open",
                                                          "TalvoriRacingOpen"};

// Where the candidates come from; the current machine's by default.
struct PacksDiscoveryEnvironment {
    QString programFilesX86;
    QString programFiles;
    // Steam's install paths from the registry (Windows only).
    QStringList registrySteamPaths;
    // Roots of the mounted volumes that are ready, in the system's order.
    QStringList volumeRoots;
    // Unix only: where ~/.steam/steam, ~/.local/share/Steam and ~/.wine are.
    QString homeDirectory;
};

PacksDiscoveryEnvironment currentPacksDiscoveryEnvironment();

// Scanning every mounted volume can meet huge or slow trees: the walk ends
// at a time limit, after a number of directory reads, or when cancelled,
// checked before each read.
class DiscoveryBudget {
public:
    static constexpr std::chrono::seconds kDefaultTimeLimit{20};
    static constexpr std::size_t kDefaultDirectoryReads = 20000;
    // Names taken from one wildcard listing.
    static constexpr int kListingLimit = 1024;

    DiscoveryBudget(const std::atomic<bool>* cancelled = nullptr,
                    std::chrono::steady_clock::duration timeLimit = kDefaultTimeLimit,
                    std::size_t directoryReads = kDefaultDirectoryReads);

    // False once the walk must end; each true answer spends one read.
    bool spend();
    bool exhausted() const { return exhausted_; }

private:
    const std::atomic<bool>* cancelled_;
    std::chrono::steady_clock::time_point deadline_;
    std::size_t remaining_;
    bool exhausted_ = false;
};

// A readable directory holding "packlist.dat" (of any kind), or at least
// two readable "*.pak" files.
bool IsPacksDirectory(const QString& path);

// Each existing directory once, under its canonical path, in order.
QStringList UniqueExistingDirectories(const QStringList& paths);

// Base/<install folder>/Packs for each install folder; nothing for an empty base.
void AppendInstallCandidates(QStringList& candidates, const QString& base);
// The library's steamapps/common, then its Proton prefixes.
void AppendSteamLibraryCandidates(QStringList& candidates, const QString& library);
// drive_c/<program files>/<install folder>/Packs inside the prefix.
void AppendWinePrefixCandidates(QStringList& candidates, const QString& prefix);

// The library paths a Steam root's steamapps/libraryfolders.vdf names that
// exist, canonical.
QStringList SteamLibraryFolders(const QString& steamRoot);

QStringList BuildPacksDirectoryCandidates(const PacksDiscoveryEnvironment& environment);

// The canonical path of the first candidate directory that is a Packs
// directory; empty when none is, or when the budget ran out first.
QString FindFirstPacksDirectory(const QStringList& candidates, DiscoveryBudget& budget);

QString DiscoverPacksDirectory(DiscoveryBudget& budget);

}  // namespace quenwick::app
