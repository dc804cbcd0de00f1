"""Biome ids, climate and tints: the numeric biome ids of 1.7 to 1.17, the biomes that came
with 1.18 and later at ids from 176 on, and the grass and foliage colour model."""


FIRST_LATER_BIOME_ID = 176  # 1.17 used ids up to 175

# Biomes that 1.18 renamed, by their name until 1.17.
RENAMED_1_18 = {
    "snowy_plains": "snowy_tundra",
    "old_growth_birch_forest": "tall_birch_forest",
    "old_growth_pine_taiga": "giant_tree_taiga",
    "old_growth_spruce_taiga": "giant_spruce_taiga",
    "stony_shore": "stone_shore",
    "windswept_forest": "wooded_mountains",
    "windswept_gravelly_hills": "gravelly_mountains",
    "windswept_hills": "mountains",
    "windswept_savanna": "shattered_savanna",
    "wooded_badlands": "wooded_badlands_plateau",
    "sparse_jungle": "jungle_edge",
}

# Biomes without a numeric id, in the order the game added them, with the rainfall that the
# data files of their versions leave out.
LATER_BIOMES = [
    ("meadow", None), ("grove", None), ("snowy_slopes", None), ("jagged_peaks", None),
    ("frozen_peaks", None), ("stony_peaks", None), ("deep_dark", 0.4),
    ("mangrove_swamp", 0.9), ("cherry_grove", 0.8), ("pale_garden", 0.8),
]

# The water colours of biomes that came after the game's colour data files.
LATER_WATER = {"mangrove_swamp": 0x3A7A6A, "cherry_grove": 0x5DB7EF, "pale_garden": 0x76889D}

# Biomes whose grass and foliage colours the game fixes instead of taking them from the
# climate; the kinds are those of biome_tint.h.
TINT_KINDS = {
    "swamp": "TINT_SWAMP", "swamp_hills": "TINT_SWAMP", "mangrove_swamp": "TINT_MANGROVE",
    "badlands": "TINT_BADLANDS", "badlands_plateau": "TINT_BADLANDS",
    "eroded_badlands": "TINT_BADLANDS", "modified_badlands_plateau": "TINT_BADLANDS",
    "wooded_badlands_plateau": "TINT_BADLANDS",
    "modified_wooded_badlands_plateau": "TINT_BADLANDS",
    "dark_forest": "TINT_DARK_FOREST", "dark_forest_hills": "TINT_DARK_FOREST",
    "cherry_grove": "TINT_CHERRY", "pale_garden": "TINT_PALE_GARDEN",
}


def _solve3(m, v):
    m = [row[:] + [v[i]] for i, row in enumerate(m)]
    for c in range(3):
        p = max(range(c, 3), key=lambda r: abs(m[r][c]))
        m[c], m[p] = m[p], m[c]
        for r in range(3):
            if r != c:
                f = m[r][c] / m[c][c]
                m[r] = [a - f * b for a, b in zip(m[r], m[c])]
    return [m[i][3] / m[i][i] for i in range(3)]


def climate_axes(temperature, rainfall):
    t = min(max(temperature, 0.0), 1.0)
    return t, min(max(rainfall, 0.0), 1.0) * t


def fit_corners(samples):
    """Least-squares corner colours (cold, dry, lush) of the model
    colour = cold * (1 - t) + dry * (t - r) + lush * r over (t, r, colour) samples."""
    a = [[1 - t, t - r, r] for t, r, _ in samples]
    corners = [[0, 0, 0] for _ in range(3)]
    for channel, shift in enumerate((16, 8, 0)):
        y = [(c >> shift) & 0xFF for _, _, c in samples]
        ata = [[sum(row[i] * row[j] for row in a) for j in range(3)] for i in range(3)]
        aty = [sum(row[i] * v for row, v in zip(a, y)) for i in range(3)]
        for corner, value in enumerate(_solve3(ata, aty)):
            corners[corner][channel] = min(255, max(0, round(value)))
    return [c[0] << 16 | c[1] << 8 | c[2] for c in corners]


def biome_table(data):
    """Rows by biome id: name, display name, temperature, rainfall, tint kind, water colour."""
    rows = {}
    for b in data.load("1.17.1", "biomes"):
        rows[b["id"]] = {"name": b["name"], "temperature": b["temperature"],
                         "rainfall": b["rainfall"]}
    by_name = {r["name"]: i for i, r in rows.items()}
    latest = {b["name"]: b for b in data.load("1.21.11", "biomes")}
    for modern, old in RENAMED_1_18.items():
        rows[by_name[old]]["modern"] = modern
    climate_1_18 = {b["name"]: b for b in data.load("1.18.2", "biomes")}
    for i, (name, rainfall) in enumerate(LATER_BIOMES):
        source = climate_1_18.get(name, latest[name])
        rows[FIRST_LATER_BIOME_ID + i] = {
            "name": name, "temperature": source["temperature"],
            "rainfall": rainfall if rainfall is not None else source["rainfall"]}
    tints = data.load("1.16.2", "tints")
    water = {k: e["color"] for e in tints["water"]["data"] for k in e["keys"]}
    for row in rows.values():
        modern = row.get("modern", row["name"])
        row["modern"] = modern
        row["display"] = latest[modern]["displayName"] if modern in latest else None
        row["tint"] = TINT_KINDS.get(row["name"], "TINT_CLIMATE")
        row["water"] = LATER_WATER.get(row["name"], water.get(row["name"], tints["water"]["default"]))
    return rows, tints


def corners(rows, tints, kind):
    """Fits the climate model to the game's colours of every biome it tints by climate."""
    listed = {k: e["color"] for e in tints[kind]["data"] for k in e["keys"]}
    samples = []
    for row in rows.values():
        if row["tint"] != "TINT_CLIMATE" or row["name"] not in listed:
            continue
        t, r = climate_axes(row["temperature"], row["rainfall"])
        samples.append((t, r, listed[row["name"]]))
    return fit_corners(samples)

