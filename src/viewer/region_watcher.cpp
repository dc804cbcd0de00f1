#include "region_watcher.h"

#include <QDir>
#include <QFileInfo>

RegionWatcher::RegionWatcher(QObject *parent) : QObject(parent)
{
    quiet.setSingleShot(true);
    quiet.setInterval(QUIET_MS);
    connect(&quiet, &QTimer::timeout, this, &RegionWatcher::changed);
    // A folder's own notice comes for files made or removed, a file's for writes into it.
    connect(&files, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (!files.directories().contains(folder) && QDir(folder).exists())
            watch(folder);
        addRegionFiles();
        touched();
    });
    connect(&files, &QFileSystemWatcher::fileChanged, this, [this] {
        // A file replaced by a rename is no longer watched: watch the new one.
        addRegionFiles();
        touched();
    });
}

void RegionWatcher::watch(const QString &regionFolder)
{
    if (!files.files().isEmpty())
        files.removePaths(files.files());
    if (!files.directories().isEmpty())
        files.removePaths(files.directories());
    quiet.stop();
    folder = regionFolder;
    // A dimension without region files yet is watched from the folder above: the game
    // makes the region folder when it first saves there.
    if (QDir(folder).exists())
        files.addPath(folder);
    else if (QFileInfo(folder).dir().exists())
        files.addPath(QFileInfo(folder).path());
    addRegionFiles();
}

void RegionWatcher::addRegionFiles()
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    QStringList paths;
    const QStringList names = dir.entryList({QStringLiteral("*.mca")}, QDir::Files);
    const QStringList watched = files.files();
    for (const QString &name : names) {
        QString path = dir.filePath(name);
        if (!watched.contains(path))
            paths.append(path);
    }
    if (!paths.isEmpty())
        files.addPaths(paths);
}

void RegionWatcher::touched()
{
    quiet.start();
}
