"""Colours, alphas and flags of the blocks that came after 1.12, found from their names:
a block's shape (a stair, a door, a flower) gives its alpha and flags, its material (the
wood, stone, metal or dye its name names) its colour. Colours are straight 0xRRGGBB,
judged by eye; flags as in later_rows.py."""

import re

from later_rows import DYE_NAMES, WOOL, CONCRETE
from variants import LEAVES, LOG_BARK, LOG_TOP, PLANKS

WOODS = ["oak", "spruce", "birch", "jungle", "acacia", "dark_oak"]
WOOD_PLANKS = dict(zip(WOODS, PLANKS))
WOOD_PLANKS.update({"mangrove": 0x773634, "cherry": 0xE2B3AC, "bamboo": 0xC2AD51,
                    "crimson": 0x653147, "warped": 0x2B6963, "pale_oak": 0xE4D9D6,
                    "bamboo_mosaic": 0xBEAA4E})
WOOD_TOP = dict(zip(WOODS, LOG_TOP))
WOOD_TOP.update({"mangrove": 0x6E2D2B, "cherry": 0xB98C89, "bamboo": 0x8B9A3C,
                 "crimson": 0x6F3148, "warped": 0x3A7A75, "pale_oak": 0xD8CCC8})
WOOD_BARK = dict(zip(WOODS, LOG_BARK))
WOOD_BARK.update({"mangrove": 0x544026, "cherry": 0x362023, "bamboo": 0x7F8F31,
                  "crimson": 0x5C1A1E, "warped": 0x3A3A4D, "pale_oak": 0x574D4A})
WOOD_LEAVES = dict(zip(WOODS, LEAVES))
WOOD_LEAVES.update({"mangrove": 0x4C8B23, "cherry": 0xE5ADC2, "pale_oak": 0xA0A69C,
                    "azalea": 0x5A7426, "flowering_azalea": 0x6E7A3C})

COPPER = {"": 0xC06B4F, "exposed_": 0xA17E68, "weathered_": 0x6C9F6B, "oxidized_": 0x52A285}
CORAL = {"tube": 0x3158D0, "brain": 0xCF5B9F, "bubble": 0xA119A4, "fire": 0xA4232F,
         "horn": 0xD8C842}
DEAD_CORAL = 0x857E79

# Stone-like materials by the base of their names.
MATERIALS = {
    "stone": 0x7D7D7D, "smooth_stone": 0x9E9E9E, "cobblestone": 0x828282,
    "mossy_cobblestone": 0x6E7A62, "stone_brick": 0x7A7A7A, "mossy_stone_brick": 0x6B7A5C,
    "granite": 0x956756, "polished_granite": 0x9A6A59, "diorite": 0xBCBCBC,
    "polished_diorite": 0xC0C0C2, "andesite": 0x888888, "polished_andesite": 0x848686,
    "sandstone": 0xDAD29E, "smooth_sandstone": 0xE0D8A6, "cut_sandstone": 0xD9D09C,
    "red_sandstone": 0xB5621F, "smooth_red_sandstone": 0xB5621F, "cut_red_sandstone": 0xBA6522,
    "brick": 0x976253, "nether_brick": 0x2C1519, "red_nether_brick": 0x450709,
    "end_stone_brick": 0xDBE0A2, "prismarine": 0x63A297, "prismarine_brick": 0x63AB9E,
    "dark_prismarine": 0x335B4C, "quartz": 0xECE6DF, "smooth_quartz": 0xECE6DF,
    "purpur": 0xA97DA9, "deepslate": 0x505052, "cobbled_deepslate": 0x4D4D50,
    "polished_deepslate": 0x48484A, "deepslate_brick": 0x464646, "deepslate_tile": 0x373737,
    "tuff": 0x6C6D66, "polished_tuff": 0x62675F, "tuff_brick": 0x62675E,
    "blackstone": 0x2A2328, "polished_blackstone": 0x35303B,
    "polished_blackstone_brick": 0x302A32, "mud_brick": 0x89684F, "resin_brick": 0xCE6522,
    "cut_copper": COPPER[""], "exposed_cut_copper": COPPER["exposed_"],
    "weathered_cut_copper": COPPER["weathered_"], "oxidized_cut_copper": COPPER["oxidized_"],
}

# Blocks named one by one: name: (colour, alpha, flags).
NAMED = {
    "pumpkin": (0xC07615, 1.0, 0), "shulker_box": (0x8B5F8B, 1.0, 3),
    "suspicious_sand": (0xDBD3A0, 1.0, 0), "suspicious_gravel": (0x857B7B, 1.0, 0),
    "nether_gold_ore": (0x73362C, 1.0, 0), "mangrove_roots": (0x4A3B26, 1.0, 3),
    "muddy_mangrove_roots": (0x443A30, 1.0, 0), "bamboo_block": (0x7F8F31, 1.0, 0),
    "stripped_bamboo_block": (0xC2AD51, 1.0, 0), "short_grass": (0x68A33D, 1.0, 1),
    "bush": (0x5A8F36, 1.0, 1), "short_dry_grass": (0xBBA26A, 1.0, 1),
    "tall_dry_grass": (0xC2A86E, 1.0, 1), "seagrass": (0x2F6D1E, 1.0, 1),
    "tall_seagrass": (0x2F6D1E, 1.0, 1), "torchflower": (0xD8823A, 1.0, 1),
    "cornflower": (0x4A6BD8, 1.0, 1), "wither_rose": (0x29231A, 1.0, 1),
    "lily_of_the_valley": (0xE8E8E8, 1.0, 1), "chiseled_bookshelf": (0x9F8150, 1.0, 0),
    "soul_fire": (0x33C4CA, 1.0, 1), "creaking_heart": (0x5A4E4A, 1.0, 0),
    "cactus_flower": (0xE2688C, 1.0, 1), "soul_soil": (0x4B3A30, 1.0, 0),
    "basalt": (0x505054, 1.0, 0), "polished_basalt": (0x5C5C60, 1.0, 0),
    "smooth_basalt": (0x48484E, 1.0, 0), "soul_torch": (0x6BD4D8, 1.0, 1),
    "soul_wall_torch": (0x000000, 0.0, 1), "copper_torch": (0x9ACB6E, 1.0, 1),
    "copper_wall_torch": (0x000000, 0.0, 1), "packed_mud": (0x8E6B50, 1.0, 0),
    "mud_bricks": (0x89684F, 1.0, 0), "mud": (0x3C393D, 1.0, 0),
    "iron_chain": (0x3E4452, 1.0, 1), "chain": (0x3E4452, 1.0, 1),
    "attached_pumpkin_stem": (0x000000, 0.0, 1), "attached_melon_stem": (0x000000, 0.0, 1),
    "glow_lichen": (0x70837A, 1.0, 1), "resin_clump": (0xD86A1C, 1.0, 1),
    "resin_block": (0xD96A1E, 1.0, 0), "resin_bricks": (0xCE6522, 1.0, 0),
    "chiseled_resin_bricks": (0xC86020, 1.0, 0),
    "water_cauldron": (0x323232, 1.0, 0), "lava_cauldron": (0x323232, 1.0, 0),
    "powder_snow_cauldron": (0x323232, 1.0, 0), "light": (0x000000, 0.0, 1),
    "torchflower_crop": (0x4A8A2A, 1.0, 1), "pitcher_crop": (0x4A8A2A, 1.0, 1),
    "pitcher_plant": (0x5E87B0, 1.0, 1), "dirt_path": (0x947A41, 1.0, 3),
    "kelp": (0x57822B, 1.0, 1), "kelp_plant": (0x57822B, 1.0, 1),
    "dried_kelp_block": (0x333B26, 1.0, 0), "turtle_egg": (0xE4E0C6, 1.0, 1),
    "sniffer_egg": (0xA64A3C, 1.0, 3), "dried_ghast": (0xB8AFAE, 1.0, 3),
    "sea_pickle": (0x6C7030, 1.0, 1), "blue_ice": (0x74A7FD, 1.0, 0),
    "conduit": (0x9F8B71, 1.0, 3), "bamboo_sapling": (0x000000, 0.0, 1),
    "bamboo": (0x5D8B1F, 1.0, 1), "void_air": (0x000000, 0.0, 1),
    "cave_air": (0x000000, 0.0, 1), "bubble_column": (0x3F76E4, 0.535, 5),
    "scaffolding": (0xAA8449, 1.0, 3), "loom": (0x8E775B, 1.0, 0), "barrel": (0x86643B, 1.0, 0),
    "smoker": (0x55524E, 1.0, 0), "blast_furnace": (0x504F50, 1.0, 0),
    "cartography_table": (0x67503A, 1.0, 0), "fletching_table": (0xC5B485, 1.0, 0),
    "grindstone": (0x8E8E8E, 1.0, 3), "lectern": (0xAE8A53, 1.0, 3),
    "smithing_table": (0x39393F, 1.0, 0), "stonecutter": (0x7B7672, 1.0, 3),
    "bell": (0xFDE64C, 1.0, 3), "lantern": (0x6A5B54, 1.0, 3), "soul_lantern": (0x4A6264, 1.0, 3),
    "campfire": (0x6E5532, 1.0, 3), "soul_campfire": (0x4F6A6B, 1.0, 3),
    "sweet_berry_bush": (0x2E5B35, 1.0, 1), "warped_nylium": (0x2B7265, 1.0, 0),
    "crimson_nylium": (0x831F1F, 1.0, 0), "warped_fungus": (0x4A6C5A, 1.0, 1),
    "crimson_fungus": (0x8D2D1D, 1.0, 1), "warped_wart_block": (0x167E86, 1.0, 0),
    "warped_roots": (0x148A7C, 1.0, 1), "crimson_roots": (0x7E0B29, 1.0, 1),
    "nether_sprouts": (0x139782, 1.0, 1), "shroomlight": (0xF09A49, 1.0, 0),
    "weeping_vines": (0x691B10, 1.0, 1), "weeping_vines_plant": (0x691B10, 1.0, 1),
    "twisting_vines": (0x148F7C, 1.0, 1), "twisting_vines_plant": (0x148F7C, 1.0, 1),
    "jigsaw": (0x4F4351, 1.0, 0), "test_block": (0x5A5A5A, 1.0, 0),
    "test_instance_block": (0x5A5A5A, 1.0, 0), "composter": (0x704A2A, 1.0, 3),
    "target": (0xE3AF9F, 1.0, 0), "bee_nest": (0xC79D4B, 1.0, 0), "beehive": (0xB5925A, 1.0, 0),
    "honey_block": (0xFBB936, 0.75, 3), "honeycomb_block": (0xE5941E, 1.0, 0),
    "netherite_block": (0x433D40, 1.0, 0), "ancient_debris": (0x5E4239, 1.0, 0),
    "crying_obsidian": (0x200A3C, 1.0, 0), "respawn_anchor": (0x3B1F5E, 1.0, 0),
    "lodestone": (0x939598, 1.0, 0), "gilded_blackstone": (0x3A2A24, 1.0, 0),
    "chiseled_polished_blackstone": (0x35303B, 1.0, 0),
    "cracked_polished_blackstone_bricks": (0x2C2629, 1.0, 0),
    "chiseled_nether_bricks": (0x2F171B, 1.0, 0), "cracked_nether_bricks": (0x281417, 1.0, 0),
    "quartz_bricks": (0xEAE5DD, 1.0, 0), "candle": (0xE5D3A8, 1.0, 1),
    "candle_cake": (0xF8F0E6, 1.0, 3), "amethyst_block": (0x8662BF, 1.0, 0),
    "budding_amethyst": (0x8560B8, 1.0, 0), "amethyst_cluster": (0xA47FCF, 1.0, 1),
    "large_amethyst_bud": (0xA47FCF, 1.0, 1), "medium_amethyst_bud": (0xA47FCF, 1.0, 1),
    "small_amethyst_bud": (0xA47FCF, 1.0, 1), "calcite": (0xDFE0DC, 1.0, 0),
    "tinted_glass": (0x2C2730, 0.75, 3), "powder_snow": (0xF8FDFD, 1.0, 0),
    "sculk_sensor": (0x0D4E5E, 1.0, 3), "calibrated_sculk_sensor": (0x1B4F5E, 1.0, 3),
    "sculk": (0x0D1E24, 1.0, 0), "sculk_vein": (0x08302F, 1.0, 1),
    "sculk_catalyst": (0x0F2026, 1.0, 0), "sculk_shrieker": (0xC6CDA6, 1.0, 3),
    "copper_ore": (0x7C7D72, 1.0, 0), "pointed_dripstone": (0x816455, 1.0, 1),
    "dripstone_block": (0x866B5C, 1.0, 0), "cave_vines": (0x5A6D29, 1.0, 1),
    "cave_vines_plant": (0x5A6D29, 1.0, 1), "spore_blossom": (0xCF6391, 1.0, 1),
    "azalea": (0x667D30, 1.0, 3), "flowering_azalea": (0x707A40, 1.0, 3),
    "moss_carpet": (0x596E2D, 1.0, 1), "pink_petals": (0xF4B1CF, 1.0, 1),
    "wildflowers": (0xE8D05A, 1.0, 1), "leaf_litter": (0x8C6A3E, 1.0, 1),
    "moss_block": (0x596E2D, 1.0, 0), "big_dripleaf": (0x6F9330, 1.0, 3),
    "big_dripleaf_stem": (0x5B7A2B, 1.0, 1), "small_dripleaf": (0x5E8A2C, 1.0, 1),
    "hanging_roots": (0xA1735C, 1.0, 1), "rooted_dirt": (0x90684D, 1.0, 0),
    "chiseled_deepslate": (0x363637, 1.0, 0), "cracked_deepslate_bricks": (0x404040, 1.0, 0),
    "cracked_deepslate_tiles": (0x343434, 1.0, 0), "infested_deepslate": (0x505052, 1.0, 0),
    "deepslate_bricks": (0x464646, 1.0, 0), "deepslate_tiles": (0x373737, 1.0, 0),
    "reinforced_deepslate": (0x50534F, 1.0, 0), "raw_iron_block": (0xA6876B, 1.0, 0),
    "raw_copper_block": (0x9A6A4F, 1.0, 0), "raw_gold_block": (0xDDA92F, 1.0, 0),
    "ochre_froglight": (0xF6E9B4, 1.0, 0), "verdant_froglight": (0xE5F4E4, 1.0, 0),
    "pearlescent_froglight": (0xF5F0EF, 1.0, 0), "frogspawn": (0x6B5F5B, 0.5, 1),
    "decorated_pot": (0x8C4E3A, 1.0, 3), "crafter": (0x6E6461, 1.0, 0),
    "trial_spawner": (0x2F4150, 1.0, 3), "vault": (0x37444D, 1.0, 3),
    "heavy_core": (0x5B5E66, 1.0, 3), "pale_moss_block": (0x6B7069, 1.0, 0),
    "pale_moss_carpet": (0x6B7069, 1.0, 1), "pale_hanging_moss": (0x6B7069, 1.0, 1),
    "open_eyeblossom": (0xE8823A, 1.0, 1), "closed_eyeblossom": (0x7B7078, 1.0, 1),
    "firefly_bush": (0x5A6A32, 1.0, 1), "copper_block": (COPPER[""], 1.0, 0),
    "waxed_copper_block": (COPPER[""], 1.0, 0), "deepslate": (0x505052, 1.0, 0),
    "cobbled_deepslate": (0x4D4D50, 1.0, 0), "polished_deepslate": (0x48484A, 1.0, 0),
    "tuff": (0x6C6D66, 1.0, 0), "polished_tuff": (0x62675F, 1.0, 0),
    "tuff_bricks": (0x62675E, 1.0, 0), "chiseled_tuff": (0x5E625B, 1.0, 0),
    "chiseled_tuff_bricks": (0x62675E, 1.0, 0), "blackstone": (0x2A2328, 1.0, 0),
    "polished_blackstone": (0x35303B, 1.0, 0), "polished_blackstone_bricks": (0x302A32, 1.0, 0),
    "bamboo_mosaic": (0xBEAA4E, 1.0, 0), "smooth_stone_slab": (0x9E9E9E, 1.0, 3),
}

ORE = {"coal": 0x343434, "iron": 0xBC9980, "gold": 0xFCEE4B, "diamond": 0x5DECF5,
       "emerald": 0x17CE5C, "lapis": 0x1B4EBB, "redstone": 0xAB1B09, "copper": 0xC06B4F}

# Shapes by the end of the name: suffix: (alpha, flags).
SHAPES = [
    ("_wall_hanging_sign", 0.0, 1), ("_hanging_sign", 0.0, 1), ("_wall_sign", 0.0, 1),
    ("_sign", 1.0, 1), ("_pressure_plate", 1.0, 1), ("_button", 0.0, 1),
    ("_trapdoor", 1.0, 3), ("_door", 0.0, 3), ("_fence_gate", 1.0, 3), ("_fence", 1.0, 3),
    ("_stairs", 1.0, 3), ("_slab", 1.0, 3), ("_wall", 1.0, 3), ("_shelf", 1.0, 3),
]


def blend(a, b, t):
    out = 0
    for s in (16, 8, 0):
        out |= round(((a >> s) & 255) * (1 - t) + ((b >> s) & 255) * t) << s
    return out


def material(base):
    """The colour of a material named base, or None."""
    if base in MATERIALS:
        return MATERIALS[base]
    if base in WOOD_PLANKS:
        return WOOD_PLANKS[base]
    base = base[len("waxed_"):] if base.startswith("waxed_") else base
    for prefix, color in COPPER.items():
        if base in (prefix + "copper", prefix + "cut_copper", prefix + "chiseled_copper"):
            return color
    if base in MATERIALS:
        return MATERIALS[base]
    if base.endswith("s") and base[:-1] in MATERIALS:
        return MATERIALS[base[:-1]]
    return None


def row(name):
    """(colour, alpha, flags) of the block called name, or None when no rule knows it."""
    if name in NAMED:
        return NAMED[name]
    plain = name[len("waxed_"):] if name.startswith("waxed_") else name
    if plain in NAMED:
        return NAMED[plain]
    for dye, wool, concrete in zip(DYE_NAMES, WOOL, CONCRETE):
        if name.startswith(dye + "_") and name[len(dye) + 1:] in (
                "bed", "banner", "wall_banner", "candle", "candle_cake"):
            shape = name[len(dye) + 1:]
            return {"bed": (wool, 1.0, 3), "banner": (wool, 1.0, 1),
                    "wall_banner": (wool, 0.0, 1), "candle": (concrete, 1.0, 1),
                    "candle_cake": (0xF8F0E6, 1.0, 3)}[shape]
    m = re.fullmatch(r"deepslate_(\w+)_ore", name)
    if m:
        return (blend(0x505052, ORE[m.group(1)], 0.35), 1.0, 0)
    m = re.fullmatch(r"(dead_)?(tube|brain|bubble|fire|horn)_coral(_block|_fan|_wall_fan)?", name)
    if m:
        color = DEAD_CORAL if m.group(1) else CORAL[m.group(2)]
        return (color, 1.0, 0 if m.group(3) == "_block" else 1)
    m = re.fullmatch(r"potted_\w+", name)
    if m:
        return (0x5D3328, 1.0, 1)  # as the flower pot
    m = re.fullmatch(r"(\w+)_(skull|wall_skull|head|wall_head)", name)
    if m:
        return (0x000000, 0.0, 1)  # as the head
    m = re.fullmatch(r"(stripped_)?(\w+?)_(log|wood|stem|hyphae)", name)
    if m and m.group(2) in WOOD_TOP:
        wood = m.group(2)
        if m.group(1):
            return (WOOD_PLANKS[wood], 1.0, 0)
        return (WOOD_TOP[wood] if m.group(3) in ("log", "stem") else WOOD_BARK[wood], 1.0, 0)
    m = re.fullmatch(r"(\w+)_leaves", name)
    if m and m.group(1) in WOOD_LEAVES:
        return (WOOD_LEAVES[m.group(1)], 1.0, 3)
    m = re.fullmatch(r"(\w+)_(sapling|propagule)", name)
    if m:
        return (0x000000, 0.0, 1)  # as the sapling
    m = re.fullmatch(r"(\w+)_planks", name)
    if m and m.group(1) in WOOD_PLANKS:
        return (WOOD_PLANKS[m.group(1)], 1.0, 0)
    m = re.fullmatch(r"(waxed_)?(\w*?)copper_(grate|bulb|chest|golem_statue|bars|chain|lantern)",
                     name)
    if m and m.group(2) in COPPER:
        alpha, flags = {"grate": (0.75, 3), "bulb": (1.0, 0), "chest": (1.0, 3),
                        "golem_statue": (1.0, 3), "bars": (1.0, 3), "chain": (1.0, 1),
                        "lantern": (1.0, 3)}[m.group(3)]
        return (COPPER[m.group(2)], alpha, flags)
    m = re.fullmatch(r"(waxed_)?(\w*?)lightning_rod", name)
    if m and m.group(2) in COPPER:
        return (COPPER[m.group(2)], 1.0, 1)
    for suffix, alpha, flags in SHAPES:
        if name.endswith(suffix):
            color = material(name[:-len(suffix)])
            if color is not None:
                return (color, alpha, flags)
    color = material(name)
    if color is not None:
        return (color, 1.0, 0)
    return None
