"""The scripted players: a crowd of players and monsters around the spawn that
walk on the world's clock.
"""

from .common import BODIES, DEFAULT_LOOK, GOD_CLASS
from .character import Character


# The crowd of --crowd, and how far from the spawn its cells may lie (the
# view around the spawn holds them); how far right of and below the spawn
# the crowd of --crowd-far stands (out of that view); one member in
# CROWD_PACE moves each turn.
CROWD_PLAYERS, CROWD_MONSTERS, CROWD_REACH = 150, 60, 9
CROWD_FAR, CROWD_PACE = 200, 20
# Where a member of a spread crowd steps from its cell, the first of these
# that is free.
CROWD_STEPS = ((0, 1), (0, -1), (1, 0), (-1, 0))


def add_crowd(world, count=None, far=0, spacing=None):
    """Places the crowd of --crowd on the free walkable cells nearest the
    spawn (by distance, then row and column): without a count, one to a
    cell, fewer when fewer are free; with one, `count` members (players and
    monsters as CROWD_PLAYERS to CROWD_MONSTERS), the cells taken again in
    turn. `far` monsters more stand out of view. Each member moves between
    its cell and its partner's (see crowd_turn).
    With a `spacing`, the members stand one to a cell on the cells `spacing`
    tiles apart across and down from the spawn (nearest first, as many as
    are free: fewer than `count` when fewer are), each stepping to a free
    neighbouring cell (see CROWD_STEPS) and back, so that their labels
    keep the room between them."""
    spawn = world.data["spawn"]
    floor, sx, sy = spawn["floor"], spawn["x"], spawn["y"]
    taken = {(c.x, c.y) for c in world.characters.values() if c.floor == floor}

    def free(x, y):
        return (x, y) not in taken and world.walkable(floor, x, y)
    cells = sorted(((abs(x - sx) + abs(y - sy), y, x)
                    for (f, x, y) in world.cells
                    if f == floor and (x, y) != (sx, sy) and free(x, y)
                    and (max(abs(x - sx), abs(y - sy)) <= CROWD_REACH if spacing is None
                         else (x - sx) % spacing == 0 and (y - sy) % spacing == 0)),
                   key=lambda cell: cell[0] * 100000 + cell[1] * 1000 + cell[2])
    cells = [(x, y) for _, y, x in cells]
    if spacing is not None:
        cells = cells[:count]
        count = len(cells)
        taken.update(cells)
    if count is None:
        players = min(CROWD_PLAYERS, len(cells))
        monsters = min(CROWD_MONSTERS, max(0, len(cells) - CROWD_PLAYERS))
    else:
        players = count * CROWD_PLAYERS // (CROWD_PLAYERS + CROWD_MONSTERS) if cells else 0
        monsters = count - players if cells else 0
    classes = [k["id"] for k in world.catalog["classes"] if k["id"] != GOD_CLASS]
    kinds = sorted({m["monsterId"] for m in world.data["monsters"]})
    near, distant = [], []
    for n in range(players):
        x, y = cells[n % len(cells)]
        p = Character("crowd-p%d" % (n + 1), "", "Andarilho %d" % (n + 1),
                      classes[n % len(classes)], "male" if n % 2 else "female",
                      dict(DEFAULT_LOOK, character=n % BODIES), {"x": x, "y": y, "floor": floor})
        world.characters[p.id] = p
        world.scripted.add(p.id)
        near.append((p.id, (x, y)))
    for n in range(monsters):
        x, y = cells[(players + n) % len(cells)]
        near.append(("crowd-m%d" % (n + 1), (x, y)))
    for n in range(far):
        distant.append(("crowd-f%d" % (n + 1),
                        (sx + CROWD_FAR + n % 100, sy + CROWD_FAR + n // 100)))
    for mid, (x, y) in near[players:] + distant:
        world.spawn_monster({"id": mid, "monsterId": kinds[(int(mid[7:]) - 1) % len(kinds)],
                             "x": x, "y": y, "floor": floor})
    # Members move in pairs, each to the other's cell, so that a crowd of
    # one to a cell stays one to a cell; a spread crowd's members each to a
    # cell beside their own.
    # A player's fox stands on the other cell, one step behind.
    world.crowd = []
    for group in (near, distant):
        for i, (mid, home) in enumerate(group):
            partner = i ^ 1
            there = group[partner][1] if partner < len(group) else home
            if spacing is not None and group is near:
                x, y = home
                there = next(((x + dx, y + dy) for dx, dy in CROWD_STEPS
                              if free(x + dx, y + dy)), home)
                taken.add(there)
            world.crowd.append((mid, home, there))
            if mid in world.characters:
                world.characters[mid].prev = there


def crowd_turn(world, turn):
    """One turn of the crowd: every CROWD_PACE-th pair of members from
    `turn` steps to its other cells, facing where each goes; a monster among
    them loses a quarter of its hp, or has it back when it has lost three."""
    for i in (i for pair in range(2 * (turn % CROWD_PACE), len(world.crowd), 2 * CROWD_PACE)
              for i in (pair, pair + 1) if i < len(world.crowd)):
        mid, home, there = world.crowd[i]
        member = world.characters.get(mid)
        if member is not None:
            at = (member.x, member.y)
            x, y = there if at == home else home
            member.direction = "L" if x > member.x else "O" if x < member.x else \
                "S" if y > member.y else "N"
            member.prev, member.x, member.y = (member.x, member.y), x, y
            continue
        m = world.monsters.get(mid)
        if m is None:
            continue  # killed: back with its respawn
        m["x"], m["y"] = there if (m["x"], m["y"]) == home else home
        lost = m["maxHp"] - m["hp"]
        m["hp"] = m["maxHp"] if lost >= 3 * m["maxHp"] // 4 else \
            max(1, m["hp"] - m["maxHp"] // 4)
