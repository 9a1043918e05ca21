"""What the Orca tests share: a private desktop in a Russian locale
(ru_RU.UTF-8, built for the session alone with localedef), the program
started on it first, as from a desktop's menu before the pupil turns Orca
on, and Orca, beside any screen reader of the user's, which it never stops
(orca-beside-others.py), speaking through a speech-dispatcher of the
session's own. That daemon has the symbol tables and settings that
speech-dispatcher is installed with, so what its output module is handed is
what a synthesiser would say, signs turned into words as they would be; the
module writes each utterance into a transcript instead of sounding it.
The words the program must say come from the program's own list of them
(spoken_words_list)."""

import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "window"))
import desktop  # noqa: E402
import layout  # noqa: E402
from desktop import StepFailed  # noqa: E402
from spoken_words import Words, arguments  # noqa: E402

LOCALE = "ru_RU.UTF-8"
ORCA = os.path.join(HERE, "orca-beside-others.py")
SPEECH_DISPATCHER = "speech-dispatcher"
SPEECHD_DEFAULTS = "/etc/speech-dispatcher/speechd.conf"
# The daemon of the session: its own module and socket, never stopping for
# want of clients; libao opens no sound device until something plays, and
# nothing does. The symbol settings are added from the installed defaults.
SPEECHD_CONF = """\
AddModule "transcript" "sd_generic" "transcript.conf"
DefaultModule "transcript"
AudioOutputMethod "libao"
LogLevel 3
"""
SYMBOL_SETTING = re.compile(r"^\s*Symbols\w*\s")
# The generic module puts the text into the command single-quoted, each quote
# in it as '\'', so nothing in it is run; it fills in only the first $DATA. Every language it knows is UTF-8,
# as any other would be recoded to Latin-1, Cyrillic lost: Orca names the
# language by the locale, "ru" here. Each utterance takes as long as
# espeak-ng's Russian voice takes to say it (its samples counted, 22 050 a
# second), shortened by SPEECH_TIME so that the tests end sooner: the line
# "> words" is written as the voice is handed them, "< words" once it has
# said them whole. An utterance that speech-dispatcher stops, as Orca
# interrupts it for the next, never gets its "<" line.
TRANSCRIPT_MODULE = """\
GenericExecuteSynth "said='$DATA'; printf '> %s\\\\n' \\"$said\\" >> \\"$TARVIK_ORCA_TRANSCRIPT\\"; \
sleep $(espeak-ng -v ru --stdout \\"$said\\" | wc -c | awk '{{print $1 / 44100 * {time}}}'); \
printf '< %s\\\\n' \\"$said\\" >> \\"$TARVIK_ORCA_TRANSCRIPT\\""
GenericMaxChunkLength 100000
GenericLanguage "ru" "russian" "utf-8"
GenericLanguage "en" "english" "utf-8"
AddVoice "ru" "MALE1" "transcript"
AddVoice "en" "MALE1" "transcript"
"""
# How much of an utterance's real time the transcript's voice takes; Orca's
# interruptions come within milliseconds of what they cut off.
SPEECH_TIME = float(os.environ.get("TARVIK_SPEECH_TIME", "0.25"))
START_SECONDS = 30
STEP_SECONDS = 8  # the longest a step may take to be heard: Orca's own click takes seconds
SETTLE_SECONDS = 0.4  # after the last phrase looked for, for anything said twice or wrongly
KEY_SECONDS = 0.15  # between the keys of one step
# For flat review to say the line a key moved to: on a loaded machine Orca
# takes seconds, and a key pressed before the line is said cuts it off.
LINE_SECONDS = 5
REVIEW_LINES = 20  # a flat review walks no further down the window than this
# A line of the window, not the name of Orca's own key, which Orca 51 may
# echo as Insert+KP_Home is pressed.
A_LINE = re.compile(r"^(?!\s*insert\s*$).*\S", re.IGNORECASE)

# Never heard, whatever the step: a sign, a sign's name, or a decimal comma,
# which a synthesiser reads as a break between two numbers (speech-dispatcher
# hands it on as "1 ,2").
SIGNS = re.compile(r"[:()*]|\d\s*,\s*\d|двоеточие|круглая|звёздочка|звездочка")
# A count said in digits, which a teacher says in words with its noun.
COUNT_IN_DIGITS = re.compile(r"(выполнен\w*|ошибк\w*|ошибок)\s+\d|\d\s+(ошиб|пример)")


def button(name):
    """What Orca says of a focused button: its name and its role, «нажимаемая
    кнопка» in Orca 43, «кнопка» from Orca 44 on."""
    return re.compile(re.escape(name) + " (нажимаемая )?кнопка")


def cell(column, row):
    """A cell's middle in the client area."""
    return layout.get().centre(layout.get().cell(column, row)["box"])


class RussianSession(desktop.Session):
    """A private desktop whose programs all run in the Russian locale the
    session builds for itself."""

    def __init__(self, name):
        super().__init__(name, LOCALE)
        self.locales = self.log("locales")

    def base_env(self):
        return dict(super().base_env(), LOCPATH=self.locales)

    def build_locale(self):
        os.makedirs(self.locales)
        built = subprocess.run(["localedef", "-i", "ru_RU", "-f", "UTF-8", os.path.join(self.locales, LOCALE)],
                               capture_output=True, text=True)
        if built.returncode not in (0, 1):  # 1: built, with warnings
            raise StepFailed("locale", f"could not build {LOCALE} (is the locales package there? "
                                       f"scripts/install-packages test): {built.stderr.strip()[-300:]}")


def run(play):
    """Sets up the desktop, the program and Orca, and has play(orca) run the
    steps; the exit code."""
    program, lister = arguments()
    for path in (program, lister):
        if not os.access(path, os.X_OK):
            print(f"not ok - {path} is not an executable (make test-build)")
            return 1
    for command in ("orca", SPEECH_DISPATCHER, "localedef"):
        if not shutil.which(command):
            print(f"not ok - {command} is missing: scripts/install-packages test")
            return 1
    session = RussianSession("orca")
    try:
        session.build_locale()
        session.start_x_desktop()
        orca = Orca(session, program, Words(lister))
        return play(orca)
    except (StepFailed, layout.LayoutMissing) as failure:
        print(f"not ok - {failure}")
        return 1
    finally:
        # TARVIK_ORCA_TRANSCRIPT_COPY: where to keep the transcript, marks and all, after the session.
        kept = os.environ.get("TARVIK_ORCA_TRANSCRIPT_COPY")
        if kept and os.path.exists(session.log("transcript")):
            shutil.copy(session.log("transcript"), kept)
        session.close()


class Orca:
    """The program on the desktop and Orca speaking into the transcript."""

    def __init__(self, session, program, words):
        self.begin(session, words)
        session.spawn([program], "program.log", session.env())
        window = desktop.poll(lambda: session.x.shown_window(layout.get().title), START_SECONDS)
        if window is None:
            raise StepFailed("program", f"showed no window: {desktop.tail(session.log('program.log'))}")
        self.origin = session.x.geometry(window)[:2]
        self.start_orca()

    def begin(self, session, words):
        """The transcript, the speech-dispatcher writing into it and the
        accessibility bus, before anything that Orca is to read starts."""
        self.session = session
        self.words = words
        self.failures = 0
        self.keys = 0  # keys pressed by the steps so far
        self.prefs = session.log("prefs")
        os.makedirs(self.prefs)
        transcript = session.log("transcript")
        open(transcript, "w").close()
        self.speechd = self.start_speech(transcript)
        session.start_a11y_bus()
        self.said = Transcript(transcript)

    def start_orca(self):
        """Orca, with its own settings, until it says its first words."""
        debug = ["--debug-file", os.environ["TARVIK_ORCA_DEBUG"]] if "TARVIK_ORCA_DEBUG" in os.environ else []
        self.session.spawn([ORCA, "-u", self.prefs, "-d", "braille"] + debug, "orca.log",
                           dict(self.session.env(), SPEECHD_ADDRESS=self.speechd))
        # Orca's first words, in the locale's language.
        if not self.said.wait_for(["Чтение с экрана включено"], START_SECONDS, whole=False):
            raise StepFailed("Orca", f"did not start within {START_SECONDS} s: "
                                     f"{desktop.tail(self.session.log('orca.log'))} | "
                                     f"said: {' | '.join(self.said.lines()) or '(nothing)'}")

    def start_speech(self, transcript):
        """The session's speech-dispatcher, writing into the transcript; its address, for Orca."""
        config = self.session.log("speech-dispatcher")
        os.makedirs(os.path.join(config, "modules"))
        try:
            with open(SPEECHD_DEFAULTS, encoding="utf-8") as defaults:
                symbols = [line for line in defaults if SYMBOL_SETTING.match(line)]
        except OSError as error:
            raise StepFailed("speech-dispatcher", f"its default settings are missing ({error}): "
                                                  "scripts/install-packages test")
        with open(os.path.join(config, "speechd.conf"), "w", encoding="utf-8") as conf:
            conf.write(SPEECHD_CONF + "".join(symbols))
        with open(os.path.join(config, "modules", "transcript.conf"), "w") as conf:
            conf.write(TRANSCRIPT_MODULE.format(time=SPEECH_TIME))
        socket = os.path.join(self.session.homes["XDG_RUNTIME_DIR"], "speechd.sock")
        self.session.spawn([SPEECH_DISPATCHER, "--run-single", "--timeout", "0", "--config-dir", config,
                            "--communication-method", "unix_socket", "--socket-path", socket, "--log-dir", config],
                           "speech-dispatcher.log", dict(self.session.env(), TARVIK_ORCA_TRANSCRIPT=transcript))
        if not desktop.poll(lambda: os.path.exists(socket), START_SECONDS):
            raise StepFailed("speech-dispatcher", f"did not start within {START_SECONDS} s: "
                                                  f"{desktop.tail(self.session.log('speech-dispatcher.log'))}")
        return f"unix_socket:{socket}"

    def act(self, actions):
        for action in actions:
            if isinstance(action, tuple):
                # Handed to the window before the click returns.
                x, y = action[1]
                self.session.x.click(self.origin[0] + x, self.origin[1] + y)
            else:
                self.session.x.key(action)
                self.keys += 1
                time.sleep(KEY_SECONDS)

    def step(self, name, actions, must, must_not=()):
        """Does the actions, waits until each phrase of must has been said
        whole, and judges what was said: each of must once and whole, none of
        must_not, no sign and no count in digits. Whether it passed."""
        began = time.monotonic()
        self.act(actions)
        self.said.wait_for(must, STEP_SECONDS)
        time.sleep(SETTLE_SECONDS)
        words = self.said.new()
        return self.judge(name, began, words, must, must_not, self.said.ended)

    def judge(self, name, began, words, must, must_not=(), ended=None):
        seconds = time.monotonic() - began
        counts = {phrase: sum(1 for line in words if heard(phrase, line)) for phrase in must}
        missing = [shown(phrase) for phrase, count in counts.items() if count == 0]
        twice = [shown(phrase) for phrase, count in counts.items() if count > 1]
        cut = [shown(phrase) for phrase, count in counts.items()
               if count and ended is not None and not any(heard(phrase, line) for line in ended)]
        wrong = [shown(phrase) for phrase in must_not if any(heard(phrase, line) for line in words)]
        signs = [line for line in words if SIGNS.search(line)]
        digits = [line for line in words if COUNT_IN_DIGITS.search(line)]
        said_all = " | ".join(words) or "(nothing)"
        if missing or twice or cut or wrong or signs or digits:
            self.failures += 1
            print(f"not ok - {name} ({seconds:.1f} s): Orca said: {said_all}; missing {missing}, "
                  f"said more than once {twice}, cut off before its end {cut}, should not say {wrong}, "
                  f"signs read out in {signs}, counts in digits in {digits}")
            return False
        print(f"ok - {name} ({seconds:.1f} s): Orca said: {said_all}")
        return True

    def review(self, name, lines, must_not=(), most=REVIEW_LINES):
        """Flat review from the window's top line down, line by line, until
        each phrase of lines has been heard, in their order (two may share a
        line): lines are found by what they say, as their number differs
        between Orca's versions. Judged as a step over all that was said on
        the way; the review then rests on the line that held the last
        phrase. Whether it passed."""
        began = time.monotonic()
        words = self.said.new()
        wanted = list(lines)
        key = "Insert+KP_Home"
        for _ in range(most):
            self.act([key])
            key = "KP_Page_Up"
            # Nothing said: the window's bottom line was passed.
            if not self.said.wait_for([A_LINE], LINE_SECONDS, whole=False):
                break
            for line in self.said.new():
                words.append(line)
                while wanted and heard(wanted[0], line):
                    wanted.pop(0)
            if not wanted:
                break
        time.sleep(SETTLE_SECONDS)
        return self.judge(name, began, words + self.said.new(), lines, must_not)


def heard(phrase, line):
    return phrase.search(line) is not None if isinstance(phrase, re.Pattern) else phrase in line


def shown(phrase):
    return getattr(phrase, "pattern", phrase)


class Transcript:
    """What Orca has handed the voice so far, and what of it was said whole."""

    def __init__(self, path):
        self.path = path
        self.seen = 0
        self.ended = []  # the utterances said whole among those new() last returned, and after them

    def raw(self):
        with open(self.path, encoding="utf-8", errors="replace") as transcript:
            return transcript.read().splitlines()

    @staticmethod
    def of(lines, mark):
        return [line[2:] for line in lines if line.startswith(mark)]

    def lines(self):
        return self.of(self.raw(), "> ")

    def new(self):
        raw = self.raw()
        fresh, self.seen = raw[self.seen:], len(raw)
        self.ended = self.of(fresh, "< ")
        return [line for line in self.of(fresh, "> ") if line.strip()]

    def wait_for(self, phrases, seconds, whole=True):
        """Whether each phrase has been said (whole, unless told) since what
        new() last returned, within the time."""
        until = time.monotonic() + seconds
        while True:
            ended = self.of(self.raw()[self.seen:], "< " if whole else "> ")
            if all(any(heard(phrase, line) for line in ended) for phrase in phrases):
                return True
            if time.monotonic() >= until:
                return False
            time.sleep(0.05)
