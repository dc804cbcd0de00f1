// Watches the region files of the world shown, so that a world the game is playing redraws
// on its own: a change to the folder or to any region file in it, followed by a short quiet
// spell, gives one changed() signal.
#ifndef GELVANE_VIEWER_REGION_WATCHER_H
#define GELVANE_VIEWER_REGION_WATCHER_H

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

class RegionWatcher : public QObject
{
    Q_OBJECT

  public:
    // The quiet spell after the last change: the game writes a region file in many steps.
    static constexpr int QUIET_MS = 700;

    explicit RegionWatcher(QObject *parent);

    // Watches folder and its region files instead of what was watched before.
    void watch(const QString &folder);

  signals:
    void changed();

  private:
    void addRegionFiles();
    void touched();

    QFileSystemWatcher files;
    QTimer quiet;
    QString folder;
};

#endif
