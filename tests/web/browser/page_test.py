#!/usr/bin/python3
"""kolvane-web's page in a real browser (Debian's chromium, driven by python3-selenium).

The test makes its own recordings with kolvane-mkdemo, indexes them with kolvane-cli --index, starts kolvane-web on
a free port of 127.0.0.1 and drives the page: a search typed, rows played to their end, Enter stepping, Continuous,
a timeline click, the CSV links against kolvane-cli's bytes, a phone-sized window. Every wait is for a state the
page shows (its data- attributes, rows, texts), never for a time.

    page_test.py --web KOLVANE-WEB --cli KOLVANE-CLI --mkdemo KOLVANE-MKDEMO [--screenshots DIR]

With --screenshots DIR it writes DIR/web-desktop.png and DIR/web-phone.png instead of running the tests.
"""

import argparse
import csv
import io
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import unittest
import urllib.parse
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

ARGS = None
WORLD = None
# Generous bounds for the waits: a wait returns as soon as its state is there; these only end a hung run.
WAIT = 60
PLAY_WAIT = 120
# Clips play this much faster than real time, so that a row played to its end takes a second or two.
PLAYBACK_RATE = 4


class World:
    """Recordings, their archive, a running kolvane-web and a browser; everything removed at the end."""

    def __init__(self, args):
        self.args = args
        self.folder = tempfile.mkdtemp(prefix="kolvane-web-page-")
        self.server = None
        self.driver = None
        try:
            self._make_archive()
            self._start_server()
            self._start_browser()
        except BaseException:
            self.close()
            raise

    def _run(self, *command, **kwargs):
        return subprocess.run(list(command), check=True, capture_output=True, **kwargs)

    def _make_archive(self):
        recordings = os.path.join(self.folder, "recordings")
        os.mkdir(recordings)
        # one day with a few transmissions minutes apart (the timeline, the earliest day), one with many short
        # ones, one with more than a page of the list, and one that changes after it is indexed (its clips can not
        # be played)
        self.spread = os.path.join(recordings, "spread.wav")
        self._run(self.args.mkdemo, self.spread, "--minutes", "20", "--transmissions", "8", "--seed", "3",
                  "--rate", "8000")
        self._run(self.args.mkdemo, os.path.join(recordings, "busy.wav"), "--minutes", "3", "--transmissions",
                  "14", "--seed", "1")
        # more rows than one page of the list holds: the rest come as it scrolls
        self._run(self.args.mkdemo, os.path.join(recordings, "many.wav"), "--minutes", "12", "--transmissions",
                  "230", "--seed", "11", "--rate", "8000")
        # one that changes while the page shows it
        self.late = os.path.join(recordings, "late.wav")
        self._run(self.args.mkdemo, self.late, "--minutes", "2", "--transmissions", "3", "--seed", "6", "--rate",
                  "8000")
        self.changed = os.path.join(recordings, "changed.wav")
        self._run(self.args.mkdemo, self.changed, "--minutes", "2", "--transmissions", "4", "--seed", "5",
                  "--rate", "8000")
        # a channel list naming two channels of the spread-out recording, in two groups
        self.channels = os.path.join(self.folder, "channels.csv")
        with open(self.channels, "w", encoding="utf-8") as list_file:
            list_file.write("Frequency,Mode,Match,Name,Group\n455.225,DMR,,Harbour pilots,Marine\n"
                            "27.205,,,Citizens band,Hobby\n")
        self.archive = os.path.join(self.folder, "test.kolvane")
        self._run(self.args.cli, "--index", self.archive, recordings)
        # another modification time: the archive now holds an older state of this recording
        stat = os.stat(self.changed)
        os.utime(self.changed, ns=(stat.st_atime_ns, stat.st_mtime_ns + 5_000_000_000))

    def _start_server(self):
        self.server = subprocess.Popen([self.args.web, self.archive, "--listen", "127.0.0.1:0",
                                        "--channels", self.channels],
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        lines = queue.Queue()

        def read():
            for line in self.server.stdout:
                lines.put(line)
            lines.put(None)

        threading.Thread(target=read, daemon=True).start()
        seen = []
        while True:
            try:
                line = lines.get(timeout=WAIT)
            except queue.Empty:
                raise RuntimeError("kolvane-web printed no address: " + "".join(seen))
            if line is None:
                raise RuntimeError("kolvane-web ended: " + "".join(seen))
            seen.append(line)
            found = re.search(r"https?://[^\s/]+/", line)
            if found:
                self.base = found.group(0)
                return

    def _start_browser(self):
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        self.profile = os.path.join(self.folder, "profile")
        self.downloads = os.path.join(self.folder, "downloads")
        os.mkdir(self.downloads)
        for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--user-data-dir=" + self.profile, "--autoplay-policy=no-user-gesture-required",
                     "--use-fake-ui-for-media-stream", "--lang=en-US", "--window-size=1280,900"):
            options.add_argument(flag)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        options.add_experimental_option("prefs", {"intl.accept_languages": "en-US,en",
                                                  "download.default_directory": self.downloads})
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)

    def cli_csv(self, *filter_args, summary=False):
        """kolvane-cli's CSV of the archive: the entries (--format csv) or their summary (--summary)."""
        command = [self.args.cli, "--archive", self.archive, "--channels", self.channels]
        command += ["--summary"] if summary else ["--format", "csv"]
        return self._run(*command, *filter_args).stdout

    def cli_rows(self, *filter_args):
        """The archive's entries as kolvane-cli lists them: [recording, start, end, frequency, ...]."""
        return list(csv.reader(io.StringIO(self.cli_csv(*filter_args).decode("utf-8"), newline="")))[1:]

    def close(self):
        if self.driver is not None:
            try:
                self.driver.quit()
            except Exception:
                pass
        if self.server is not None and self.server.poll() is None:
            self.server.send_signal(signal.SIGINT)
            try:
                self.server.wait(timeout=WAIT)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


def setUpModule():
    global WORLD
    WORLD = World(ARGS)


def tearDownModule():
    if WORLD is not None:
        WORLD.close()


class PageTest(unittest.TestCase):
    def setUp(self):
        self.driver = WORLD.driver
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        self.driver.get(WORLD.base)
        self.driver.execute_script("window.localStorage.clear()")

    # ---- helpers ----

    def wait(self, condition, message, timeout=WAIT):
        return WebDriverWait(self.driver, timeout).until(lambda driver: condition(), message)

    def open(self, query=""):
        self.driver.get(WORLD.base + query)
        self.wait_searched()

    def body(self, name):
        return self.driver.execute_script("return document.body.dataset[arguments[0]] || ''", name)

    def wait_searched(self, count=None):
        """Waits until the page has a search's rows (all of them when count is given) and its count line."""
        def done():
            table = self.driver.find_element(By.ID, "results")
            loaded = int(table.get_attribute("data-loaded"))
            if self.body("ready") != "1" or self.body("searching") == "1":
                return False
            if not self.driver.find_element(By.ID, "count").text.endswith("log(s)"):
                return False
            return count is None or loaded == count
        self.wait(done, "the search never finished")

    def row_ids(self):
        return self.driver.execute_script(
            "return [...document.querySelectorAll('#rows tr')].map(tr => tr.dataset.id)")

    def row_texts(self):
        return self.driver.execute_script(
            "return [...document.querySelectorAll('#rows tr')].map(tr => [...tr.cells].map(c => c.textContent))")

    def playback_rate(self, rate):
        self.driver.execute_script(
            "const a = document.getElementById('audio'); a.defaultPlaybackRate = arguments[0];"
            "a.playbackRate = arguments[0];", rate)

    def fast_playback(self):
        self.playback_rate(PLAYBACK_RATE)

    def type_into(self, element_id, text):
        box = self.driver.find_element(By.ID, element_id)
        box.clear()
        box.send_keys(text)

    def fetch(self, url):
        with urllib.request.urlopen(urllib.parse.urljoin(WORLD.base, url)) as answer:
            return answer.read()

    # ---- cases ----

    def test_typed_search_shows_matching_rows_and_the_address_keeps_it(self):
        self.open()
        every = WORLD.cli_rows()
        # a frequency text that some rows have and others not
        text = every[0][3].strip()[:5]
        expected = WORLD.cli_rows("--freq", text)
        self.assertLess(len(expected), len(every))
        self.type_into("freq", text)
        self.wait(lambda: "freq=" in self.driver.current_url and self.body("searching") != "1"
                  and self.driver.find_element(By.ID, "results").get_attribute("data-loaded") == str(len(expected)),
                  "the typed search never showed its rows")
        self.wait(lambda: self.driver.find_element(By.ID, "count").text ==
                  "%d/%d log(s)" % (len(expected), len(every)), "the count line never followed")
        shown = self.row_texts()
        self.assertEqual([row[1] for row in shown], [row[1] for row in expected])
        self.assertTrue(all(text in row[3] for row in shown))

        # the address is a bookmark: opened afresh it gives the same search
        shared = self.driver.current_url
        self.driver.get("about:blank")
        self.driver.get(shared)
        self.wait_searched(len(expected))
        self.assertEqual(self.driver.find_element(By.ID, "freq").get_attribute("value"), text)
        self.assertEqual([row[1] for row in self.row_texts()], [row[1] for row in expected])

    def test_rows_load_as_the_list_scrolls_and_enter_reaches_past_the_loaded_ones(self):
        every = WORLD.cli_rows()
        self.assertGreater(len(every), 200)
        self.open()
        table = self.driver.find_element(By.ID, "results")
        self.assertEqual(int(table.get_attribute("data-loaded")), 100)
        for loaded in (200, len(every)):
            self.driver.execute_script(
                "const box = document.getElementById('results-box'); box.scrollTop = box.scrollHeight")
            self.wait(lambda: int(table.get_attribute("data-loaded")) == loaded, "scrolling loaded no more rows")
        self.assertEqual(table.get_attribute("data-complete"), "1")
        self.assertEqual([row[1] for row in self.row_texts()], [row[1] for row in every])
        self.assertEqual(len(set(self.row_ids())), len(every))

        # a fresh list: Enter on the last loaded row fetches the next page and selects its first row
        self.open()
        ids = self.row_ids()
        self.driver.execute_script("select(99, true)")
        ActionChains(self.driver).send_keys(Keys.ENTER).perform()
        self.wait(lambda: self.body("selectedId") not in ("", ids[99]), "Enter did not step past the page")
        self.assertEqual(self.body("playingId"), ids[99])
        self.assertEqual(self.row_ids().index(self.body("selectedId")), 100)

    def test_filters_from_the_address_reach_the_form_and_the_rows(self):
        every = WORLD.cli_rows()
        day = every[0][1][:10]
        cases = [
            # (name, the page's query, kolvane-cli's filter)
            ("modes", "?modes=DMR,p25", ["--modes", "DMR,P25"]),
            ("no mode", "?modes=", ["--modes", ""]),
            ("level", "?level=-100:-40", ["--level", "-100:-40"]),
            ("one day", "?from=%s&to=%s" % (day, day), ["--from", day, "--to", day]),
            ("month prefix", "?from=%s" % day[:7], ["--from", day[:7]]),
            ("information", "?info=" + urllib.parse.quote("NAC"), ["--info", "NAC"]),
        ]
        for name, query, cli in cases:
            with self.subTest(name):
                expected = WORLD.cli_rows(*cli)
                self.open(query)
                # the first page of the list (the rest come as it scrolls)
                self.wait_searched(min(len(expected), 100))
                self.assertEqual([row[1] for row in self.row_texts()], [row[1] for row in expected[:100]])
                self.assertEqual(self.driver.find_element(By.ID, "count").text,
                                 "%d/%d log(s)" % (len(expected), len(every)))

    def test_channel_names_and_groups_filter_the_list(self):
        cases = [
            # (name, how the filter is set, kolvane-cli's filter, the names the rows show)
            ("group chosen",
             lambda: self.driver.find_element(By.CSS_SELECTOR, "#group option[value=Marine]").click(),
             ["--group", "Marine"], {"Harbour pilots"}),
            ("name typed", lambda: self.type_into("name", "band"), ["--name", "band"], {"Citizens band"}),
        ]
        for name, act, cli, names in cases:
            with self.subTest(name):
                self.open()
                expected = WORLD.cli_rows(*cli)
                self.assertTrue(expected)
                act()
                self.wait(lambda: self.body("searching") != "1" and len(self.row_ids()) == len(expected)
                          and self.driver.find_element(By.ID, "count").text.startswith("%d/" % len(expected)),
                          "the list never followed the filter")
                self.assertEqual({row[7] for row in self.row_texts()}, names)
                export = self.driver.find_element(By.ID, "export").get_attribute("href")
                self.assertEqual(self.fetch(export), WORLD.cli_csv(*cli))

    def test_a_bad_level_range_is_shown_in_the_error_region(self):
        self.open()
        self.type_into("level-low", "-40")
        self.type_into("level-high", "-80")
        self.driver.find_element(By.ID, "search").click()
        self.wait(lambda: self.driver.find_element(By.ID, "error").text != "", "no error was shown")
        self.assertEqual(self.driver.find_element(By.ID, "error").get_attribute("role"), "alert")
        self.assertEqual(self.row_ids(), [])

    def test_a_row_played_to_its_end(self):
        self.open()
        self.fast_playback()
        first = self.driver.find_element(By.CSS_SELECTOR, "#rows tr")
        first.find_element(By.CSS_SELECTOR, ".row-play").click()
        self.wait(lambda: self.body("state") == "playing", "the row never started")
        self.wait(lambda: self.body("ended") == "1", "the clip never ended", PLAY_WAIT)
        self.assertEqual(self.body("endedId"), first.get_attribute("data-id"))
        self.assertEqual(self.body("state"), "idle")
        self.assertEqual(self.driver.find_element(By.ID, "error").text, "")
        # the audio element played all of the clip
        played, length = self.driver.execute_script(
            "const a = document.getElementById('audio'); return [a.currentTime, a.duration]")
        self.assertGreater(length, 1.0)
        self.assertAlmostEqual(played, length, places=1)

    def test_enter_plays_the_selected_row_and_steps_and_space_stops(self):
        self.open()
        # clips four times as long: none ends by itself while the keys are pressed
        self.playback_rate(0.25)
        ids = self.row_ids()
        # by keyboard alone: from Continuous, Tab reaches Export CSV and then the list's first row
        self.driver.execute_script("document.getElementById('continuous').focus()")
        ActionChains(self.driver).send_keys(Keys.TAB).send_keys(Keys.TAB).perform()
        self.wait(lambda: self.body("selectedId") == ids[0], "Tab did not reach the first row")
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("data-id"), ids[0])
        for step in range(2):
            ActionChains(self.driver).send_keys(Keys.ENTER).perform()
            self.wait(lambda: self.body("selectedId") == ids[step + 1], "Enter did not step to the next row")
            self.assertEqual(self.body("played").split(), ids[:step + 1])
        self.assertEqual(self.body("playingId"), ids[1])
        ActionChains(self.driver).send_keys(Keys.ARROW_DOWN).perform()
        self.wait(lambda: self.body("selectedId") == ids[3], "the arrow did not move the selection")
        ActionChains(self.driver).send_keys(Keys.ARROW_UP).perform()
        self.wait(lambda: self.body("selectedId") == ids[2], "the arrow did not move the selection back")
        ActionChains(self.driver).send_keys(Keys.SPACE).perform()
        self.wait(lambda: self.body("state") == "idle", "Space did not stop")
        self.assertEqual(self.body("playingId"), "")
        # stopped, not ended: no clip was heard to its end
        self.assertEqual(self.body("ended"), "")

    def test_continuous_moves_on_to_the_next_row(self):
        self.open()
        self.fast_playback()
        ids = self.row_ids()
        self.driver.find_element(By.ID, "continuous").click()
        self.driver.find_elements(By.CSS_SELECTOR, "#rows .row-play")[0].click()
        # each clip that ends starts the next row's, and the selection follows the row that plays
        self.wait(lambda: self.body("played").split()[:3] == ids[:3], "Continuous did not go on", PLAY_WAIT)
        selected, playing = self.driver.execute_script(
            "return [document.body.dataset.selectedId, document.body.dataset.playingId]")
        self.assertEqual(selected, playing)
        self.driver.find_element(By.ID, "play").click()
        self.wait(lambda: self.body("state") == "idle", "Stop did not stop the run")

    def test_rows_of_a_changed_recording_say_so_and_do_not_play(self):
        day = next(row for row in WORLD.cli_rows() if row[0] == WORLD.changed)[1][:10]
        self.open("?from=" + day + "&to=" + day)
        changed = [tr for tr in self.driver.find_elements(By.CSS_SELECTOR, "#rows tr")
                   if tr.find_element(By.CSS_SELECTOR, "td.file span").text == "changed.wav"]
        self.assertTrue(changed)
        for tr in changed:
            self.assertIn("unavailable", tr.get_attribute("class"))
            self.assertIn("changed", tr.find_element(By.CSS_SELECTOR, ".reason").text)
            self.assertFalse(tr.find_element(By.CSS_SELECTOR, ".row-play").is_enabled())
        others = [tr for tr in self.driver.find_elements(By.CSS_SELECTOR, "#rows tr") if tr not in changed]
        self.assertTrue(all(tr.find_element(By.CSS_SELECTOR, ".row-play").is_enabled() for tr in others))

    def test_a_clip_whose_recording_changed_after_the_search_says_why(self):
        day = next(row for row in WORLD.cli_rows() if row[0] == WORLD.late)[1][:10]
        self.open("?from=" + day + "&to=" + day)
        button = self.driver.find_element(By.CSS_SELECTOR, "#rows .row-play")
        self.assertTrue(button.is_enabled())
        stat = os.stat(WORLD.late)
        os.utime(WORLD.late, ns=(stat.st_atime_ns, stat.st_mtime_ns + 5_000_000_000))
        button.click()
        self.wait(lambda: self.driver.find_element(By.ID, "error").text != "" and self.body("state") == "idle",
                  "the page never said why the clip did not play")
        self.assertIn("late.wav", self.driver.find_element(By.ID, "error").text)
        self.assertNotIn(WORLD.folder, self.driver.find_element(By.ID, "error").text)

    def test_a_timeline_bar_selects_and_plays_its_row(self):
        every = WORLD.cli_rows()
        spread = [row for row in every if row[0] == WORLD.spread]
        # with no day chosen the timeline shows the day of the first row
        self.assertEqual(every[0], spread[0])
        self.open()
        # clips four times as long: none ends by itself while the test looks at it
        self.playback_rate(0.25)
        canvas = self.driver.find_element(By.ID, "day-canvas")
        self.wait(lambda: canvas.get_attribute("data-items") not in (None, "", "0"), "the day was never drawn")
        self.assertEqual(self.driver.find_element(By.ID, "day").get_attribute("value"),
                         spread[0][1][:10].replace("/", "-"))
        self.assertIn("day=" + urllib.parse.quote(spread[0][1][:10], safe=""), self.driver.current_url)
        self.driver.find_element(By.ID, "day-fit").click()
        items = self.driver.execute_script("return state.day.items")
        # the third transmission of the spread-out recording, as the list knows it
        target = spread[2]
        seconds = sum(int(part) * scale for part, scale in zip(target[1][11:].split(":"), (3600, 60, 1)))
        item = next(item for item in items if item[1] == seconds)
        view_from = float(canvas.get_attribute("data-view-from"))
        view_to = float(canvas.get_attribute("data-view-to"))
        width = canvas.size["width"]
        middle = (item[1] + min(item[2], 86400)) / 2
        x = (middle - view_from) * width / (view_to - view_from)
        ActionChains(self.driver).move_to_element_with_offset(canvas, int(x - width / 2), 20).click().perform()
        self.wait(lambda: self.body("selectedId") == item[0], "the bar did not select its row")
        self.assertEqual(self.body("playingId"), item[0])
        selected = self.driver.find_element(By.CSS_SELECTOR, '#rows tr[aria-selected="true"]')
        self.assertEqual(selected.get_attribute("data-id"), item[0])
        self.assertEqual(selected.find_elements(By.TAG_NAME, "td")[1].text, target[1])

        # by keyboard: the arrows choose a bar from the chosen one on, Enter plays it
        self.driver.execute_script("document.getElementById('day-canvas').focus()")
        ActionChains(self.driver).send_keys(Keys.ARROW_RIGHT).send_keys(Keys.ENTER).perform()
        after = items[items.index(item) + 1]
        self.wait(lambda: self.body("playingId") == after[0], "Enter in the timeline did not play the next bar")
        self.assertEqual(self.body("selectedId"), after[0])

    def test_timeline_bars_take_their_mode_colour_and_grey_when_filtered_out(self):
        spread = [row for row in WORLD.cli_rows() if row[0] == WORLD.spread]
        kept = spread[0][5]
        self.open("?day=" + spread[0][1][:10])
        canvas = self.driver.find_element(By.ID, "day-canvas")
        self.wait(lambda: canvas.get_attribute("data-shown") == str(len(spread)), "the day was never drawn")
        self.driver.find_element(By.ID, "day-fit").click()
        # one mode left on: the day's other bars turn grey where they are
        self.driver.find_element(By.ID, "modes-all-off").click()
        self.driver.find_element(By.CSS_SELECTOR, '#mode-boxes input[value="%s"]' % kept).click()
        shown = sum(1 for row in spread if row[5] == kept)
        self.wait(lambda: canvas.get_attribute("data-shown") == str(shown) and self.body("searching") != "1",
                  "the day never followed the filter")
        modes = self.driver.execute_script("return state.info.modes")
        # the window's colours, by mode box
        colours = ["#cc6677", "#332288", "#ddcc77", "#117733", "#88ccee", "#882255", "#44aa99", "#999933", "#aa4499"]
        view_from = float(canvas.get_attribute("data-view-from"))
        view_to = float(canvas.get_attribute("data-view-to"))
        width, height = self.driver.execute_script(
            "const c = document.getElementById('day-canvas'); return [c.clientWidth, c.clientHeight]")
        for row in spread:
            with self.subTest(row[1]):
                start = sum(int(p) * s for p, s in zip(row[1][11:].split(":"), (3600, 60, 1)))
                end = sum(int(p) * s for p, s in zip(row[2][11:].split(":"), (3600, 60, 1)))
                x = ((start + end) / 2 - view_from) * width / (view_to - view_from)
                pixel = self.driver.execute_script(
                    "const c = document.getElementById('day-canvas'); const r = window.devicePixelRatio || 1;"
                    "const d = c.getContext('2d').getImageData(Math.floor(arguments[0] * r),"
                    " Math.floor(arguments[1] * r), 1, 1).data;"
                    "return '#' + [d[0], d[1], d[2]].map(v => v.toString(16).padStart(2, '0')).join('')",
                    x, height - 4)
                if row[5] == kept:
                    box = next(i for i, caption in enumerate(modes) if caption == kept)
                    self.assertEqual(pixel, colours[box])
                else:
                    self.assertEqual(pixel, "#d4d4d4")

    def test_csv_links_give_kolvane_cli_bytes(self):
        cases = [
            ("everything", "", []),
            ("modes and frequency", "?modes=DMR,P25,ANALOG&freq=4", ["--modes", "DMR,P25,ANALOG", "--freq", "4"]),
            ("level", "?level=-120:-60", ["--level", "-120:-60"]),
        ]
        for name, query, cli in cases:
            with self.subTest(name):
                self.open(query)
                export = self.driver.find_element(By.ID, "export").get_attribute("href")
                self.assertEqual(self.fetch(export), WORLD.cli_csv(*cli))
                summary = self.driver.find_element(By.ID, "summary-csv").get_attribute("href")
                self.assertEqual(self.fetch(summary), WORLD.cli_csv(*cli, summary=True))

    def test_summary_table_sorts_by_a_clicked_column(self):
        self.open()
        self.driver.find_element(By.CSS_SELECTOR, "#summary-panel > summary").click()
        self.wait(lambda: len(self.driver.find_elements(By.CSS_SELECTOR, "#summary-rows tr")) > 1,
                  "the summary never came")
        titles = [th.text for th in self.driver.find_elements(By.CSS_SELECTOR, "#summary-head th")]
        count = titles.index("Count")

        def column():
            return [tr.find_elements(By.TAG_NAME, "td")[count].text
                    for tr in self.driver.find_elements(By.CSS_SELECTOR, "#summary-rows tr")]
        header = self.driver.find_elements(By.CSS_SELECTOR, "#summary-head button")[count]
        header.click()
        self.assertEqual([int(v) for v in column()], sorted(int(v) for v in column()))
        self.driver.find_elements(By.CSS_SELECTOR, "#summary-head button")[count].click()
        values = [int(v) for v in column()]
        self.assertEqual(values, sorted(values, reverse=True))
        th = self.driver.find_elements(By.CSS_SELECTOR, "#summary-head th")[count]
        self.assertEqual(th.get_attribute("aria-sort"), "descending")

    def test_japanese_is_chosen_and_kept(self):
        self.open()
        # every text in both languages, with the same placeholders
        texts = self.driver.execute_script("return TEXTS")
        self.assertEqual(sorted(texts["en"]), sorted(texts["ja"]))
        for key, english in texts["en"].items():
            with self.subTest(key):
                self.assertEqual(sorted(re.findall(r"\{\d\}", english)),
                                 sorted(re.findall(r"\{\d\}", texts["ja"][key])))
        search = self.driver.find_element(By.ID, "search")
        self.assertEqual(search.text, "Search")
        self.driver.find_element(By.CSS_SELECTOR, "#lang option[value=ja]").click()
        self.wait(lambda: search.text == "検索", "the page did not switch to Japanese")
        self.assertEqual(self.driver.find_element(By.TAG_NAME, "html").get_attribute("lang"), "ja")
        self.open()
        self.assertEqual(self.driver.find_element(By.ID, "search").text, "検索")
        self.assertTrue(self.driver.find_element(By.ID, "count").text.endswith("log(s)"))

    def test_page_loads_cleanly_and_every_control_has_a_label(self):
        self.driver.get_log("browser")
        self.open()
        # nothing refused by the server's Content-Security-Policy, no script error
        errors = [entry["message"] for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]
        self.assertEqual(errors, [])
        unlabelled = self.driver.execute_script("""
            return [...document.querySelectorAll('input, select, button, canvas, a')]
                .filter(e => e.offsetParent !== null)
                .filter(e => !(e.labels && e.labels.length && e.labels[0].textContent.trim())
                             && !(e.getAttribute('aria-label') || '').trim() && !e.textContent.trim())
                .map(e => e.outerHTML.slice(0, 80));""")
        self.assertEqual(unlabelled, [])

    def test_a_phone_sized_window_shows_the_list(self):
        phone(self.driver)
        self.open()
        self.assertFalse(self.driver.find_element(By.ID, "filter-panel").get_attribute("open"))
        first = self.driver.find_element(By.CSS_SELECTOR, "#rows tr")
        self.assertTrue(first.is_displayed())
        self.assertLess(first.location["y"], 812 * 2)
        # the page itself is no wider than the screen: the table scrolls in its own box
        width = self.driver.execute_script("return document.documentElement.scrollWidth")
        self.assertLessEqual(width, 375)
        buttons = self.driver.find_elements(By.CSS_SELECTOR, "#rows .row-play, #play, #export")
        self.assertTrue(all(button.size["height"] >= 40 for button in buttons if button.is_displayed()))


def phone(driver):
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 375, "height": 812, "deviceScaleFactor": 2, "mobile": True})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True})


def screenshots(folder):
    world = World(ARGS)
    try:
        driver = world.driver
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": 1280, "height": 1500, "deviceScaleFactor": 1, "mobile": False})
        rows = world.cli_rows()
        driver.get(world.base + "?day=" + rows[0][1][:10])
        WebDriverWait(driver, WAIT).until(
            lambda d: d.execute_script("return document.body.dataset.ready === '1' && "
                                       "document.getElementById('day-canvas').dataset.items > 0"))
        driver.find_element(By.ID, "day-fit").click()
        driver.find_elements(By.CSS_SELECTOR, "#rows tr td")[1].click()
        driver.find_element(By.CSS_SELECTOR, "#summary-panel > summary").click()
        WebDriverWait(driver, WAIT).until(
            lambda d: d.find_elements(By.CSS_SELECTOR, "#summary-rows tr"))
        driver.execute_script("window.scrollTo(0, 0)")
        driver.save_screenshot(os.path.join(folder, "web-desktop.png"))
        phone(driver)
        driver.get(world.base)
        WebDriverWait(driver, WAIT).until(
            lambda d: d.execute_script("return document.body.dataset.ready === '1' && "
                                       "document.querySelectorAll('#rows tr').length > 0"))
        driver.save_screenshot(os.path.join(folder, "web-phone.png"))
    finally:
        world.close()


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--web", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--mkdemo", required=True)
    parser.add_argument("--screenshots")
    ARGS, rest = parser.parse_known_args()
    if ARGS.screenshots:
        screenshots(ARGS.screenshots)
        return 0
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
