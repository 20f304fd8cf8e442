#!/usr/bin/python3
"""Plays games in Debian's PyChess through its own game calls, as its New
Game dialog, board and Undo menu do: engine-engine games that must end in
mate, and a game of the "user" (moves put on the board as a drag does)
against an engine with a take-back and a new game.  PyChess runs whole, its
window on the X display, its engines from the engines.json of the test's
home.  Writes one line for each step to OUT/pychess-steps.txt (an "ok:" or
"FAILED:" line) and screenshots to OUT.

    front_end_pychess.py OUT
"""
import asyncio
import os
import runpy
import subprocess
import sys
from io import StringIO

from gi.repository import GLib

OUT = sys.argv[1]
STEPS = open(os.path.join(OUT, "pychess-steps.txt"), "w")
FORMS = ("korvelan-xb", "braskovel-xb", "korvelan-uci", "braskovel-uci")
WHITE_MATES = os.environ["WHITE_MATES"]
BLACK_MATES_FEN = os.environ["BLACK_MATES_FEN"]


def note(text):
    print(text, file=STEPS, flush=True)


def shot(name):
    subprocess.run(["import", "-window", "root", os.path.join(OUT, name + ".png")], check=False)


async def until(predicate, timeout):
    loop = asyncio.get_event_loop()
    end = loop.time() + timeout
    while not predicate():
        if loop.time() > end:
            return False
        await asyncio.sleep(0.1)
    return True


class Games:
    """PyChess's own classes, imported once PyChess has set itself up."""

    def __init__(self):
        from pychess.Players.engineNest import discoverer
        from pychess.Players.Human import Human
        from pychess.Savers import pgn
        from pychess.Utils import const
        from pychess.Utils.GameModel import GameModel
        from pychess.Utils.Move import parseAny
        from pychess.Utils.TimeModel import TimeModel
        from pychess.Variants import variants
        from pychess.perspectives import perspective_manager

        self.discoverer, self.human, self.pgn, self.const = discoverer, Human, pgn, const
        self.game_model, self.parse, self.time_model = GameModel, parseAny, TimeModel
        self.variant = variants[const.NORMALCHESS]
        self.perspective = perspective_manager.get_perspective("games")

    def player(self, name, color, seconds):
        c = self.const
        if name is None:
            return (c.LOCAL, self.human, (color, "user"), "user")
        engine = self.discoverer.getEngineByName(name)
        return (c.ARTIFICIAL, self.discoverer.initPlayerEngine,
                (engine, color, 20, self.variant, seconds, 0), name)

    async def start(self, white, black, pgn=None, seconds=120):
        model = self.game_model(self.time_model(seconds, 0))
        load = (StringIO(pgn), self.pgn, 0, -1) if pgn else None
        await self.perspective.generalStart(model, self.player(white, self.const.WHITE, seconds),
                                            self.player(black, self.const.BLACK, seconds), load)
        return model

    def user_move(self, model, text):
        move = self.parse(model.boards[-1], text)
        color = model.boards[-1].color
        model.players[color].board.emit("piece_moved", move, color)

    def ended(self, model):
        return model.status in (self.const.WHITEWON, self.const.BLACKWON, self.const.DRAW)


def close(model):
    """Ends a game as closing its tab does.  PyChess 1.0.3 under Python 3.11
    raises TypeError in its xboard player's end (a task's cancel() called
    with an argument) before it sends "result" and "quit"; those engines
    then end with PyChess."""
    try:
        model.terminate()
    except TypeError:
        pass


async def mate(games, white, black, pgn, status, name):
    model = await games.start(white, black, pgn)
    done = await until(lambda: games.ended(model), 90)
    shot(name)
    if done and model.status == status:
        note("ok: PyChess %s - %s: mate after %d plies" % (white, black, model.ply))
    else:
        note("FAILED: PyChess %s - %s: status %s after %d plies" % (white, black, model.status, model.ply))
    close(model)


async def user_game(games, engine):
    name = "pychess-user-" + engine
    model = await games.start(None, engine)
    steps = []
    games.user_move(model, "e2e4")
    if await until(lambda: model.ply == 2, 60):
        steps.append("e2e4")
    shot(name + "-before-take-back")
    model.undoMoves(2)
    if await until(lambda: model.ply == 0, 10):
        steps.append("take-back")
    games.user_move(model, "d2d4")
    if await until(lambda: model.ply == 2, 60) and model.boards[-1].asFen().split("/")[6] == "PPP1PPPP":
        steps.append("d2d4")
    shot(name + "-after-take-back")
    close(model)
    model = await games.start(None, engine)
    games.user_move(model, "e2e4")
    if await until(lambda: model.ply == 2, 60):
        steps.append("new-game")
    shot(name + "-new-game")
    close(model)
    verdict = "ok" if steps == ["e2e4", "take-back", "d2d4", "new-game"] else "FAILED"
    note("%s: PyChess with %s: %s" % (verdict, engine, " ".join(steps)))


async def script():
    games = Games()
    missing = [f for f in FORMS if games.discoverer.getEngineByName(f) is None]
    if missing:
        note("FAILED: PyChess did not take the engines %s" % " ".join(missing))
    else:
        note("ok: PyChess took all four engines")
        white_mates = '[Event "adapter test"]\n\n%s *\n' % WHITE_MATES
        black_mates = '[SetUp "1"]\n[FEN "%s"]\n\n*\n' % BLACK_MATES_FEN
        for form in ("xb", "uci"):
            await mate(games, "korvelan-" + form, "braskovel-" + form, white_mates,
                       games.const.WHITEWON, "pychess-%s-korvelan-white" % form)
            await mate(games, "braskovel-" + form, "korvelan-" + form, black_mates,
                       games.const.BLACKWON, "pychess-%s-korvelan-black" % form)
        for engine in FORMS:
            await user_game(games, engine)
    note("done")
    # Give the engines their "quit" before PyChess goes.
    await asyncio.sleep(1)
    os._exit(0)


def discovered():
    """True once PyChess has checked every engine of its list."""
    nest = sys.modules.get("pychess.Players.engineNest")
    pending = getattr(getattr(nest, "discoverer", None), "toBeRechecked", None)
    return pending is not None and all(done for _, done in pending.values())


def watch():
    if not discovered():
        return True
    asyncio.get_event_loop().create_task(script())
    return False


GLib.timeout_add(200, watch)
sys.argv = ["pychess", "--no-version-check"]
runpy.run_path("/usr/games/pychess", run_name="__main__")
