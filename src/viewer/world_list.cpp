#include "world_list.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QString SavesFolder()
{
#if defined(Q_OS_WIN)
    return qEnvironmentVariable("APPDATA") + QStringLiteral("/.minecraft/saves");
#elif defined(Q_OS_MACOS)
    return QDir::homePath() + QStringLiteral("/Library/Application Support/minecraft/saves");
#else
    return QDir::homePath() + QStringLiteral("/.minecraft/saves");
#endif
}

QStringList ListWorlds(const QString &saves)
{
    QDir dir(saves);
    QStringList names;
    if (saves.isEmpty() || !dir.exists())
        return names;
    const QStringList entries = dir.entryList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
    // System lets hidden and system folders through on Windows, but on other systems also
    // FIFOs, sockets and broken links, which are no folders.
    for (const QString &name : entries)
        if (!name.startsWith(QLatin1Char('.')) && QFileInfo(dir.filePath(name)).isDir())
            names.append(name);
    // Windows lists a folder by the upper-cased names, unit by unit; the exact spelling
    // breaks ties so that the order never depends on the file system.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        QString ua = a.toUpper();
        QString ub = b.toUpper();
        return ua != ub ? ua < ub : a < b;
    });
    if (names.size() > MAX_WORLDS)
        names.resize(MAX_WORLDS);
    return names;
}
