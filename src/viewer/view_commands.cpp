/*
 * Changes the view for the world, jump, option and dimension commands, leaving the rendering to
 * the caller. Switching to or from the Nether rescales the centre, and after either dimension
 * command at most one of RF_NETHER and RF_END is set. Opening a world and switching the dimension
 * both call CloseAll.
 */
#include "view_commands.h"

#include "gelvane.h"

#include <QByteArray>

#include <cstring>

int OptionFlag(int command)
{
    switch (command) {
    case IDM_LIGHTING:
        return RF_LIGHTING;
    case IDM_CAVE_MODE:
        return RF_CAVE;
    case IDM_HIDE_OBSCURED:
        return RF_HIDE_OBSCURED;
    case IDM_DEPTH_SHADING:
        return RF_DEPTH_SHADING;
    case IDM_MOB_SPAWN:
        return RF_MOB_SPAWN;
    default:
        return 0;
    }
}

bool SetWorldPath(MapView &view, const QString &folder)
{
    QByteArray utf8 = folder.toUtf8();
    // A cut path would name another folder, and a NUL inside would cut it too.
    if (utf8.size() >= WORLD_PATH_SIZE || utf8.contains('\0'))
        return false;
    // The length test leaves room for the closing NUL: the longest path taken has WORLD_PATH_SIZE
    // - 1 bytes.
    std::memcpy(view.worldPath, utf8.constData(), size_t(utf8.size()));
    view.worldPath[utf8.size()] = '\0';
    return true;
}

bool OpenWorld(MapView &view, const QString &folder)
{
    if (!SetWorldPath(view, folder))
        return false;
    CloseAll();
    GetSpawn(view.worldPath, &view.spawnX, &view.spawnY, &view.spawnZ);
    GetPlayer(view.worldPath, &view.playerX, &view.playerY, &view.playerZ);
    view.loaded = 1;
    view.centerX = view.spawnX;
    view.centerZ = view.spawnZ;
    return true;
}

void JumpTo(MapView &view, int x, int z)
{
    view.centerX = x;
    view.centerZ = z;
    if (view.flags & RF_NETHER) {
        view.centerX *= 0.125;
        view.centerZ *= 0.125;
    }
}

void ViewNether(MapView &view)
{
    view.flags ^= RF_NETHER;
    // Both factors are powers of two, so 804 becomes 100.5 and switching back gives 804 again
    // without rounding.
    double scale = (view.flags & RF_NETHER) ? 0.125 : 8.0;
    view.centerX *= scale;
    view.centerZ *= scale;
    view.flags &= ~RF_END;
    CloseAll();
}

void ViewEnd(MapView &view)
{
    view.flags ^= RF_END;
    // Entering the End from the Nether first undoes the Nether's scale; leaving the End keeps the
    // centre.
    if ((view.flags & RF_END) && (view.flags & RF_NETHER)) {
        view.centerX *= 8.0;
        view.centerZ *= 8.0;
        view.flags &= ~RF_NETHER;
    }
    CloseAll();
}
