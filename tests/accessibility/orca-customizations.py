# Loaded by Orca from the preferences directory orca-reads-the-window.py gives
# it: instead of a speech server, every utterance goes as one line to the file
# named by TARVIK_ORCA_TRANSCRIPT.
import os

import orca.speech as speech


class TranscriptServer:
    def __init__(self, path):
        self.transcript = open(path, "a", encoding="utf-8", buffering=1)

    def speak(self, text=None, acss=None, interrupt=True):
        if text:
            self.transcript.write(" ".join(str(text).split()) + "\n")

    def speakCharacter(self, character, acss=None):
        self.speak(character)

    def speakKeyEvent(self, event, acss=None):
        pass  # key echo is not the program's

    def __getattr__(self, name):
        return lambda *args, **kwargs: None


def _init(*args, **kwargs):
    speech._speechserver = TranscriptServer(os.environ["TARVIK_ORCA_TRANSCRIPT"])


speech.init = _init
