#!/usr/bin/env python3
"""Checks that the user interface is translatable and translated.

check_translations.py --root REPO [--lupdate LUPDATE]

Fails (exit 1, one line per fault) when
- a string literal with non-ASCII text in src/ or devsim/ is not an argument of tr(), translate(),
  QT_TR_NOOP() or QT_TRANSLATE_NOOP(), unless its line ends with "// untranslated" (data: script key
  words, script lines, lookup keys) or its file is one of DATA_FILES;
- a message of i18n/pinkeys_en.ts has no English (in each of its numerus forms, for a text with a count),
  is unfinished or obsolete, or its place markers (%1, %2, ..., %n) differ from the source's;
- with --lupdate: a translatable text of the sources is missing from i18n/pinkeys_en.ts
  (scripts/update-translations adds it).
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

# Files whose non-ASCII literals are all data, never shown as the tool's own text.
DATA_FILES = {
    # Key names written into script lines.
    "src/automation/KeyNames.cpp",
}
TRANSLATING_CALLS = {"tr", "translate", "QT_TR_NOOP", "QT_TRANSLATE_NOOP", "QT_TRANSLATE_NOOP3",
                     "QT_TR_N_NOOP", "QT_TRANSLATE_N_NOOP", "qsTr", "qtTrId"}
UNTRANSLATED_MARK = "// untranslated"
SOURCE_SUFFIXES = (".cpp", ".h")

_TOKEN = re.compile(
    r"""(?P<comment>//[^\n]*|/\*.*?\*/)
      | (?P<string>(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"
                   |(?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*")
      | (?P<char>(?:u8|u|U|L)?'(?:[^'\\\n]|\\.)*')
      | (?P<ident>[A-Za-z_][A-Za-z_0-9]*)
      | (?P<open>\()
      | (?P<close>\))
      | (?P<other>[^\s])""",
    re.VERBOSE | re.DOTALL)


def bypassing_literals(text):
    """(line, literal) of every non-ASCII string literal of C++ text that bypasses translation."""
    found = []
    # For each open parenthesis: the name of the call it belongs to (None for any other parenthesis).
    calls = []
    previous_ident = None
    lines = text.split("\n")
    for match in _TOKEN.finditer(text):
        kind = match.lastgroup
        if kind == "delim":
            kind = "string"
        if kind == "comment":
            continue
        if kind == "open":
            calls.append(previous_ident)
        elif kind == "close":
            if calls:
                calls.pop()
        elif kind == "string":
            literal = match.group(0)
            if not literal.isascii():
                line = text.count("\n", 0, match.start()) + 1
                translated = bool(calls) and calls[-1] in TRANSLATING_CALLS
                marked = lines[line - 1].rstrip().endswith(UNTRANSLATED_MARK)
                if not translated and not marked:
                    found.append((line, literal))
        previous_ident = match.group(0) if kind == "ident" else None
    return found


def check_sources(root):
    faults = []
    for top in ("src", "devsim"):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, root)
                if relative in DATA_FILES:
                    continue
                with open(path, encoding="utf-8") as source:
                    text = source.read()
                for line, literal in bypassing_literals(text):
                    faults.append(f"{relative}:{line}: text bypasses translation: {literal}")
    return faults


def read_messages(ts_path):
    """{(context, source): (translation texts, type)} of a .ts file: one text, or for a message with a
    count (numerus) one per numerus form."""
    messages = {}
    for context in ET.parse(ts_path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            kind = translation.get("type") if translation is not None else "missing"
            if translation is None:
                texts = [""]
            elif message.get("numerus") == "yes":
                texts = [form.text or "" for form in translation.iter("numerusform")] or [""]
            else:
                texts = [translation.text or ""]
            messages[(name, message.findtext("source"))] = (texts, kind)
    return messages


def place_markers(text):
    return sorted(set(re.findall(r"%(?:\d+|n)", text)))


def check_translations(messages, ts_name):
    faults = []
    for (context, source), (texts, kind) in sorted(messages.items()):
        where = f"{ts_name}: {context}: {source!r}"
        if kind in ("unfinished", "obsolete", "vanished", "missing") or \
                not all(english.strip() for english in texts):
            faults.append(f"{where}: no finished English translation ({kind or 'empty'})")
            continue
        for english in texts:
            if place_markers(source) != place_markers(english):
                faults.append(f"{where}: place markers {place_markers(english)} of {english!r} "
                              f"differ from the source's {place_markers(source)}")
    return faults


def check_complete(root, lupdate, messages, ts_name):
    with tempfile.TemporaryDirectory() as folder:
        fresh = os.path.join(folder, "fresh.ts")
        subprocess.run([lupdate, "-silent", "-locations", "none", "-source-language", "zh_CN",
                        "-target-language", "en", os.path.join(root, "src"), "-ts", fresh], check=True)
        wanted = read_messages(fresh)
    return [f"{ts_name}: {context}: {source!r} is not in the translation; run scripts/update-translations"
            for context, source in sorted(set(wanted) - set(messages))]


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--lupdate")
    args = parser.parse_args(argv)
    ts_path = os.path.join(args.root, "i18n", "pinkeys_en.ts")
    ts_name = os.path.relpath(ts_path, args.root)
    messages = read_messages(ts_path)
    faults = check_sources(args.root) + check_translations(messages, ts_name)
    if args.lupdate:
        faults += check_complete(args.root, args.lupdate, messages, ts_name)
    for fault in faults:
        print(fault)
    print(f"check_translations: {len(messages)} messages, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
