#!/usr/bin/env python3
"""The translation check finds what it must: a planted bypass, a missing or broken English text, and a
text the translation file lacks."""

import os
import runpy
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_translations as check  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LUPDATE = os.environ.get("LUPDATE", "/usr/lib/qt6/bin/lupdate")

TS_HEAD = '<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n<TS version="2.1" language="en">\n'


def ts(*messages):
    """A .ts text of (context, source, translation XML) messages; a source with "%n" is a numerus one."""
    def message(source):
        return '<message numerus="yes">' if "%n" in source else "<message>"

    body = "".join(f"<context><name>{context}</name>{message(source)}<source>{source}</source>"
                   f"{translation}</message></context>\n" for context, source, translation in messages)
    return TS_HEAD + body + "</TS>\n"


def numerus(*forms):
    return "<translation>" + "".join(f"<numerusform>{form}</numerusform>" for form in forms) + \
        "</translation>"


class LiteralScan(unittest.TestCase):
    def test_cases(self):
        cases = [
            # (C++ text, number of bypasses)
            ('f(QStringLiteral("设置"));', 1),
            ('log(u"密码不正确");', 1),
            ('QString s = QString::fromUtf8("中文");', 1),
            ('QString::asprintf("红外%02X", x);', 1),
            ('tr("设置");', 0),
            ('Text::tr("按键第%1路按下").arg(pin);', 0),
            ('QCoreApplication::translate("Ctx", "中文");', 0),
            ('const char* t[] = {QT_TRANSLATE_NOOP("Ctx", "静音"), QT_TR_NOOP("停止")};', 0),
            ('tr("a\\n"\n   "多行");', 0),
            ('f(tr("中"), g("文"));', 1),
            ('QStringLiteral("运行程序"); // untranslated', 0),
            ('// "注释" in a comment\n/* "块注释" */', 0),
            ('QStringLiteral("ASCII only");', 0),
            ("QChar c = u'中';", 0),
        ]
        for text, bypasses in cases:
            with self.subTest(text=text):
                self.assertEqual(len(check.bypassing_literals(text)), bypasses)

    def test_names_file_and_line(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "src", "ui"))
            with open(os.path.join(root, "src", "ui", "Planted.cpp"), "w", encoding="utf-8") as f:
                f.write('#include "x.h"\n\nvoid F() {\n    label->setText(QStringLiteral("漏译"));\n}\n')
            faults = check.check_sources(root)
        self.assertEqual(len(faults), 1)
        self.assertIn("src/ui/Planted.cpp:4:", faults[0])


class TranslationFile(unittest.TestCase):
    def faults(self, text):
        with tempfile.NamedTemporaryFile("w", suffix=".ts", encoding="utf-8", delete=False) as f:
            f.write(text)
        try:
            return check.check_translations(check.read_messages(f.name), "x.ts")
        finally:
            os.unlink(f.name)

    def test_cases(self):
        cases = [
            (("C", "设置", "<translation>Set</translation>"), 0),
            (("C", "设置", '<translation type="unfinished"></translation>'), 1),
            (("C", "设置", '<translation type="unfinished">Set</translation>'), 1),
            (("C", "设置", "<translation></translation>"), 1),
            (("C", "设置", "<translation>  </translation>"), 1),
            (("C", "设置", '<translation type="obsolete">Set</translation>'), 1),
            (("C", "设置", ""), 1),
            (("C", "按键第%1路按下", "<translation>Key %1 pressed</translation>"), 0),
            (("C", "按键第%1路按下", "<translation>Key pressed</translation>"), 1),
            (("C", "%1 与 %2", "<translation>%1 and %3</translation>"), 1),
            (("C", "已停止%n个", numerus("%n run stopped", "%n runs stopped")), 0),
            (("C", "已停止%n个", numerus("%n run stopped", "")), 1),
            (("C", "已停止%n个", numerus("one run stopped", "%n runs stopped")), 1),
            (("C", "已停止%n个", '<translation type="unfinished"><numerusform/><numerusform/></translation>'),
             1),
        ]
        for message, count in cases:
            with self.subTest(message=message):
                self.assertEqual(len(self.faults(ts(message))), count)


class Fill(unittest.TestCase):
    """scripts/fill-translations writes a text, or a (singular, plural) pair into numerus forms."""

    def fill(self, messages, english):
        fill = runpy.run_path(os.path.join(ROOT, "scripts", "fill-translations"))["fill"]
        with tempfile.NamedTemporaryFile("w", suffix=".ts", encoding="utf-8", delete=False) as f:
            f.write(ts(*messages))
        try:
            missing = fill(f.name, english)
            return missing, check.read_messages(f.name)
        finally:
            os.unlink(f.name)

    def test_texts_and_counts(self):
        unfinished = '<translation type="unfinished"></translation>'
        missing, messages = self.fill(
            [("C", "设置", unfinished), ("C", "已停止%n个", unfinished), ("C", "新文本", unfinished)],
            {"设置": "Set", "已停止%n个": ("%n run stopped", "%n runs stopped")})
        self.assertEqual(missing, [("C", "新文本")])
        self.assertEqual(messages[("C", "设置")], (["Set"], None))
        self.assertEqual(messages[("C", "已停止%n个")], (["%n run stopped", "%n runs stopped"], None))

    def test_a_count_needs_a_pair(self):
        unfinished = '<translation type="unfinished"></translation>'
        missing, _ = self.fill([("C", "已停止%n个", unfinished), ("C", "设置", unfinished)],
                               {"已停止%n个": "%n runs stopped", "设置": ("Set", "Sets")})
        self.assertEqual(sorted(missing), [("C", "已停止%n个"), ("C", "设置")])


@unittest.skipUnless(os.access(LUPDATE, os.X_OK), "lupdate not installed")
class WholeCheck(unittest.TestCase):
    def test_text_missing_from_the_translation_fails(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "src"))
            os.makedirs(os.path.join(root, "i18n"))
            with open(os.path.join(root, "src", "W.cpp"), "w", encoding="utf-8") as f:
                f.write('#include <QCoreApplication>\n'
                        'QString A() { return QCoreApplication::translate("W", "设置"); }\n'
                        'QString B() { return QCoreApplication::translate("W", "新文本"); }\n')
            with open(os.path.join(root, "i18n", "pinkeys_en.ts"), "w", encoding="utf-8") as f:
                f.write(ts(("W", "设置", "<translation>Set</translation>")))
            run = subprocess.run([sys.executable, check.__file__, "--root", root, "--lupdate", LUPDATE],
                                 capture_output=True, text=True)
        self.assertEqual(run.returncode, 1, run.stdout)
        self.assertIn("新文本", run.stdout)
        self.assertIn("scripts/update-translations", run.stdout)


if __name__ == "__main__":
    unittest.main()
