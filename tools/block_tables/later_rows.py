"""Colours, alphas and flags of block rows 146 to 255: the blocks that the game added
from 1.6 to 1.12. Colours are straight 0xRRGGBB, judged by eye as the colour a block shows
from above; generate.py premultiplies them by alpha as the block table stores them.

Flags follow the rows below 146: 0 a full opaque cube, 1 (BF_TRANSPARENT) a block that
does not fill its cell, 3 (BF_TRANSPARENT | BF_SOLID) one that is not a full opaque cube
but still occupies its cell.
"""

# The 16 colours of a dyed block family, in the order of their data values 0 to 15:
# white, orange, magenta, light blue, yellow, lime, pink, gray, light gray, cyan,
# purple, blue, brown, green, red, black.
DYE_NAMES = ["white", "orange", "magenta", "light_blue", "yellow", "lime", "pink", "gray",
             "light_gray", "cyan", "purple", "blue", "brown", "green", "red", "black"]

WOOL = [0xE9ECEC, 0xF07613, 0xBD44B3, 0x3AAFD9, 0xF8C527, 0x70B919, 0xED8DAC, 0x3E4447,
        0x8E8E86, 0x158991, 0x792AAC, 0x35399D, 0x724728, 0x546D1B, 0xA12722, 0x141519]
TERRACOTTA = [0xD1B2A1, 0xA15325, 0x95586C, 0x716C89, 0xBA8523, 0x677534, 0xA14E4E,
              0x392A23, 0x876A61, 0x565B5B, 0x764656, 0x4A3B5B, 0x4D3323, 0x4C532A,
              0x8F3D2E, 0x251610]
CONCRETE = [0xCFD5D6, 0xE06100, 0xA9309F, 0x2489C7, 0xF1AF15, 0x5EA818, 0xD5658E, 0x36393D,
            0x7D7D73, 0x157788, 0x64209C, 0x2C2E8F, 0x603B1F, 0x495B24, 0x8E2020, 0x080A0F]
CONCRETE_POWDER = [0xE1E3E3, 0xE3831F, 0xC053B8, 0x4AB4D5, 0xE8C736, 0x7DBD29, 0xE499B5,
                   0x4C5154, 0x9A9A94, 0x24939D, 0x8337B1, 0x464EA6, 0x7D5435, 0x61772C,
                   0xA83632, 0x191A1F]
STAINED_GLASS = [0xFFFFFF, 0xD87F33, 0xB24CD8, 0x6699D8, 0xE5E533, 0x7FCC19, 0xF27FA5,
                 0x4C4C4C, 0x999999, 0x4C7F99, 0x7F3FB2, 0x334CB2, 0x664C33, 0x667F33,
                 0x993333, 0x191919]
GLAZED_TERRACOTTA = [0xBCD4CB, 0x9A9347, 0xD064BF, 0x5EA4D0, 0xEAC058, 0xA2C537, 0xEB9AB5,
                     0x535A5D, 0x90A6A7, 0x34767D, 0x6D3098, 0x2F408B, 0x77694E, 0x758E43,
                     0xB53B35, 0x431E20]
SHULKER_BOX = [0xD7DCDD, 0xEA6A08, 0xAD37A4, 0x31A3D4, 0xF8BC1D, 0x63AC17, 0xE67B9E,
               0x373A3E, 0x7C7C73, 0x147987, 0x67209C, 0x2C2E8C, 0x6A4224, 0x4F6520,
               0x8C1F1E, 0x19191D]

GLASS_ALPHA = 0.5  # as the rows of glass and glass pane
ICE_ALPHA = 0.613  # as the row of ice

# id: (straight colour, alpha, flags); ids 253 and 254 have no block.
ROWS = {
    146: (0xA06F23, 1.0, 3),  # trapped chest, as the chest
    147: (0xF2D54A, 1.0, 1),  # light weighted pressure plate, gold
    148: (0xD8D8D8, 1.0, 1),  # heavy weighted pressure plate, iron
    149: (0x9C9592, 1.0, 3),  # comparator, off
    150: (0xB2807C, 1.0, 3),  # comparator, on
    151: (0x827560, 1.0, 3),  # daylight sensor
    152: (0xAB1B09, 1.0, 0),  # block of redstone
    153: (0x7D4A44, 1.0, 0),  # nether quartz ore
    154: (0x444444, 1.0, 3),  # hopper
    155: (0xECE6DF, 1.0, 0),  # block of quartz
    156: (0xECE6DF, 1.0, 3),  # quartz stairs
    157: (0x6E4C3E, 1.0, 1),  # activator rail
    158: (0x6F6F6F, 1.0, 0),  # dropper, as the dispenser
    159: (TERRACOTTA[0], 1.0, 0),  # stained clay, white
    160: (STAINED_GLASS[0], GLASS_ALPHA, 3),  # stained glass pane, white
    161: (0x4A8F28, 1.0, 3),  # acacia and dark oak leaves
    162: (0xAD5D32, 1.0, 0),  # acacia and dark oak wood, acacia
    163: (0xA85A32, 1.0, 3),  # acacia stairs
    164: (0x422B14, 1.0, 3),  # dark oak stairs
    165: (0x70C05A, 0.75, 3),  # slime block
    166: (0x000000, 0.0, 3),  # barrier: invisible, yet it fills its cell
    167: (0xC6C6C6, 1.0, 3),  # iron trapdoor
    168: (0x63A297, 1.0, 0),  # prismarine
    169: (0xACC7BE, 1.0, 3),  # sea lantern, as glowstone
    170: (0xA88D12, 1.0, 0),  # hay bale
    171: (WOOL[0], 1.0, 1),  # carpet, white
    172: (0x985E43, 1.0, 0),  # hardened clay
    173: (0x101010, 1.0, 0),  # block of coal
    174: (0x8DB3F5, 1.0, 0),  # packed ice
    175: (0x5F9D3A, 1.0, 1),  # large flowers, drawn in the green of the double grass
    176: (0x9F814F, 1.0, 1),  # standing banner, as the sign post
    177: (0x000000, 0.0, 1),  # wall banner, as the wall sign
    178: (0x8A8F9E, 1.0, 3),  # inverted daylight sensor
    179: (0xB5621F, 1.0, 0),  # red sandstone
    180: (0xB5621F, 1.0, 3),  # red sandstone stairs
    181: (0xB5621F, 1.0, 0),  # double red sandstone slab
    182: (0xB5621F, 1.0, 3),  # red sandstone slab
    183: (0x4D3822, 1.0, 3),  # spruce fence gate, as the spruce stairs
    184: (0x897B55, 1.0, 3),  # birch fence gate, as the birch stairs
    185: (0x66482F, 1.0, 3),  # jungle fence gate, as the jungle stairs
    186: (0x422B14, 1.0, 3),  # dark oak fence gate
    187: (0xA85A32, 1.0, 3),  # acacia fence gate
    188: (0x4D3822, 1.0, 3),  # spruce fence
    189: (0x897B55, 1.0, 3),  # birch fence
    190: (0x66482F, 1.0, 3),  # jungle fence
    191: (0x422B14, 1.0, 3),  # dark oak fence
    192: (0xA85A32, 1.0, 3),  # acacia fence
    193: (0x000000, 0.0, 3),  # spruce door, as the wooden door
    194: (0x000000, 0.0, 3),  # birch door
    195: (0x000000, 0.0, 3),  # jungle door
    196: (0x000000, 0.0, 3),  # acacia door
    197: (0x000000, 0.0, 3),  # dark oak door
    198: (0xE0D8CF, 1.0, 1),  # end rod
    199: (0x5E395E, 1.0, 3),  # chorus plant
    200: (0x977397, 1.0, 3),  # chorus flower
    201: (0xA97DA9, 1.0, 0),  # purpur block
    202: (0xAB81AB, 1.0, 0),  # purpur pillar
    203: (0xA97DA9, 1.0, 3),  # purpur stairs
    204: (0xA97DA9, 1.0, 0),  # purpur double slab
    205: (0xA97DA9, 1.0, 3),  # purpur slab
    206: (0xDBE0A2, 1.0, 0),  # end stone bricks
    207: (0x3E9B16, 1.0, 1),  # beetroots
    208: (0x947A41, 1.0, 3),  # grass path
    209: (0x000000, 1.0, 1),  # end gateway, as the end portal
    210: (0x6A4FA6, 1.0, 0),  # repeating command block
    211: (0x5F9783, 1.0, 0),  # chain command block
    212: (0x7DACFE, ICE_ALPHA, 3),  # frosted ice, as ice
    213: (0x8E3F1F, 1.0, 0),  # magma block
    214: (0x730303, 1.0, 0),  # nether wart block
    215: (0x450709, 1.0, 0),  # red nether brick
    216: (0xE1DDC9, 1.0, 0),  # bone block
    217: (0x000000, 0.0, 1),  # structure void: invisible and passable
    218: (0x5E5E5E, 1.0, 0),  # observer
    251: (CONCRETE[0], 1.0, 0),  # concrete, white
    252: (CONCRETE_POWDER[0], 1.0, 0),  # concrete powder, white
    255: (0x59495A, 1.0, 0),  # structure block
}
for i in range(16):
    ROWS[219 + i] = (SHULKER_BOX[i], 1.0, 3)  # shulker boxes, as the chest
    ROWS[235 + i] = (GLAZED_TERRACOTTA[i], 1.0, 0)

# Names that the data files give in a form the game never showed.
NAME_OVERRIDES = {
    149: "Redstone Comparator (off)",
    150: "Redstone Comparator (on)",
    207: "Beetroots",
}
