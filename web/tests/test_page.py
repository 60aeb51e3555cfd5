#!/usr/bin/python3
"""The web page in a real browser (Debian's chromium, headless, through
chromedriver): matrix files given to the page's file input, runs, and the
downloads compared byte for byte with what the batch commands write for the
same file and settings; a folder's worth of files against kadris-batch
--keep-going; broken files and settings, cancelling, a file chosen during a
run and results gone out of date, the grid, a group of 149 species (exact
integers, folded lengths, whole-name search), veltor's tab and veltor at 256
species, the page opened from file://, the keyboard alone, the words beside
the results, the budgets of size and of the main thread, and screenshots at
normal size, 200 % zoom and a phone's width.

Run: test_page.py SITE KADRIS_BATCH VELTOR_BATCH SCREENSHOT_FOLDER [unittest options, e.g. -k cancel]
"""
import base64
import gzip
import json
import os
import pathlib
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
import serve  # noqa: E402  (web/serve.py)

FIXTURES = HERE / "fixtures"
EXAMPLES = HERE.parent.parent / "examples"
SITE = KADRIS_BATCH = VELTOR_BATCH = SCREENSHOTS = None


def batch_output(command, folder, *arguments):
    """What a batch command writes on standard output, run in `folder` so
    that the matrix file's name is the bare name the page also shows."""
    done = subprocess.run([command, *arguments], cwd=folder, capture_output=True, check=False)
    return done.returncode, done.stdout, done.stderr.decode()


def batch_files(command, folder, *arguments):
    """The text, CSV tables, JSON and picture of one run of kadris-batch (or
    veltor-batch), each from its own invocation; kadris-batch recognises the
    form of the file, as the page does unless told otherwise."""
    if command == KADRIS_BATCH and "--input" not in arguments:
        arguments = ("--input", "auto", *arguments)
    outputs = {}
    scratch = pathlib.Path(tempfile.mkdtemp())
    for name, extra in [("text", []), ("json", ["--format", "json"]), ("summary.csv", ["--format", "csv"]),
                        ("null.csv", ["--format", "csv", "--table", "null"]),
                        ("paths.csv", ["--format", "csv", "--table", "paths"])]:
        if command == VELTOR_BATCH and name in ("null.csv", "paths.csv"):
            continue
        if command == VELTOR_BATCH and name == "summary.csv":
            name = "csv"
        status, out, err = batch_output(command, folder, *extra, *arguments)
        assert status == 0, err
        outputs[name] = out
    status, _, err = batch_output(command, folder, "--plot", str(scratch / "p.svg"), *arguments)
    assert status == 0, err
    outputs["svg"] = (scratch / "p.svg").read_bytes()
    shutil.rmtree(scratch)
    return outputs


def without_threads_of(parsed):
    assert "threads" not in parsed["input"], "the JSON document names the thread count"
    return parsed


def without_threads(document):
    """The JSON document, which holds no thread count: the page's and a
    native command's are the same whatever their threads."""
    return without_threads_of(json.loads(document))


class Browser:
    """One headless chromium for every test, downloads going to a folder."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="page-test-profile-")
        self.downloads = tempfile.mkdtemp(prefix="page-test-downloads-")
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     f"--user-data-dir={self.profile}", "--window-size=1280,900"]:
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.add_experimental_option("prefs", {"download.default_directory": self.downloads,
                                                  "download.prompt_for_download": False})
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": self.downloads})

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)
        shutil.rmtree(self.downloads, ignore_errors=True)


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = serve.make_server(str(SITE), 0)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.url = f"http://127.0.0.1:{cls.server.server_address[1]}/"
        cls.browser = Browser()
        cls.driver = cls.browser.driver

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.shutdown()

    # ------------------------------------------------------------ helpers

    def open_page(self, url=None):
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        self.driver.set_window_size(1280, 900)
        self.driver.get(url or self.url)
        self.wait_for(lambda: self.driver.execute_script("return typeof analysis === 'object'"))

    def wait_for(self, condition, seconds=60):
        return WebDriverWait(self.driver, seconds, poll_frequency=0.05).until(lambda _: condition())

    def element(self, selector):
        return self.driver.find_element(By.CSS_SELECTOR, selector)

    def iterations_input(self):
        label = self.driver.find_element(By.XPATH, "//label[normalize-space()='Iterations']")
        field = self.driver.find_element(By.ID, label.get_attribute("for"))
        self.assertEqual(field.get_attribute("type"), "number")
        return field

    def run_button(self, name="Run"):
        return self.driver.find_element(By.XPATH, f"//button[normalize-space()='{name}']")

    def give_file(self, path):
        files = self.driver.find_elements(By.CSS_SELECTOR, "input[type=file]")
        self.assertEqual(len(files), 1, "the page has one file input")
        files[0].send_keys(str(path))
        self.wait_for(lambda: "The run takes" in self.element("#matrix-source").text
                      and pathlib.Path(path).name in self.element("#matrix-source").text)

    def set_field(self, field, value):
        field.clear()
        field.send_keys(str(value))

    def choose(self, selector, value):
        field = self.element(selector)
        if field.tag_name == "select":
            Select(field).select_by_value(value)
        else:
            self.set_field(field, value)

    def run_kadris(self, iterations):
        self.set_field(self.iterations_input(), iterations)
        self.run_button().click()
        self.wait_for(lambda: (self.element("#kadris-status").text.startswith("Done")
                               or self.element("#kadris-status").text == "")
                      and not self.element("#kadris-run").get_attribute("disabled"))

    def download(self, link):
        """Clicks a download link and returns the bytes of the file it saves."""
        name = link.get_attribute("download")
        target = pathlib.Path(self.browser.downloads) / name
        if target.exists():
            target.unlink()
        link.click()
        self.wait_for(lambda: target.exists() and target.stat().st_size > 0
                      and not any(p.suffix == ".crdownload" for p in target.parent.iterdir()), 60)
        return target.read_bytes()

    def watch_main_thread(self):
        self.driver.execute_script("""
            window.longTasks = [];
            new PerformanceObserver((list) => list.getEntries().forEach(
              (e) => window.longTasks.push(e.duration))).observe({type: 'longtask'});""")

    def long_tasks(self):
        return self.driver.execute_script("return window.longTasks")

    def cells_of(self, selector):
        """Every cell's text of a table, folded and hidden rows included."""
        return self.driver.execute_script(
            "return [...document.querySelectorAll(arguments[0])].map((tr) => [...tr.cells].map((c) => c.textContent))",
            selector)

    def downloads_of(self, panel):
        return {a.text: a for a in self.driver.find_elements(By.CSS_SELECTOR, f"#{panel}-downloads a[download]")}

    def kadris_downloads(self):
        links = self.downloads_of("kadris")
        json_links = [a for text, a in links.items() if "JSON" in text]
        self.assertEqual(len(json_links), 1)
        named = {"json": json_links[0]}
        for text, a in links.items():
            for key, words in [("text", "Result file"), ("summary.csv", "Summary"), ("null.csv", "Null"),
                               ("paths.csv", "Observed paths"), ("svg", "SVG")]:
                if words in text:
                    named[key] = a
        return {key: self.download(a) for key, a in named.items()}

    def assert_same_as_batch(self, page, batch):
        self.assertEqual(set(page), set(batch))
        for name in batch:
            if name == "json":
                self.assertEqual(without_threads(page[name]), without_threads(batch[name]))
                # The bytes too, the thread count's line aside.
                strip = lambda d: [l for l in d.split(b"\n") if b'"threads"' not in l]  # noqa: E731
                self.assertEqual(strip(page[name]), strip(batch[name]))
            else:
                self.assertEqual(page[name], batch[name], f"{name} differs from the batch command's")

    # -------------------------------------------------------------- tests

    def test_meadow_downloads_are_the_batch_commands_bytes(self):
        self.open_page()
        self.give_file(EXAMPLES / "meadow.csv")
        self.run_kadris(2000)
        page = self.kadris_downloads()
        self.assert_same_as_batch(page, batch_files(KADRIS_BATCH, EXAMPLES, "--iterations", "2000",
                                                    "meadow.csv"))
        table = self.element("#kadris-summary").text
        self.assertIn("p-value", table)
        self.assertNotIn("P(=>M)", table)
        self.assertFalse(self.element("#kadris-summary-every-help").is_displayed())
        self.element("#every-digit").click()
        self.assertIn("P(=>M)", self.element("#kadris-summary").text)
        self.assertIn("report the p-value", self.element("#kadris-summary-every-help").text)
        shown = [[td.text for td in tr.find_elements(By.TAG_NAME, "td")]
                 for tr in self.driver.find_elements(By.CSS_SELECTOR, "#kadris-summary tbody tr")]
        lines = page["summary.csv"].decode().splitlines()
        csv_rows = [dict(zip(lines[0].split(","), line.split(","))) for line in lines[1:]]
        self.assertEqual(len(shown), 5)
        columns = ["L", "T", "THETA", "M", "MEAN", "N_AT_LEAST_M", "P_VALUE", "EXACT_MEAN", "P_AT_LEAST_M"]
        for row, csv_row in zip(shown, csv_rows):
            # Every column shown against the CSV, to the bit.
            self.assertEqual([float(v) for v in row], [float(csv_row[c]) for c in columns])
        self.assertTrue(self.element("#kadris-picture img").is_displayed())
        # The observed paths, searched by a species' name.
        listed = [line for line in page["paths.csv"].decode().splitlines()[1:]]
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#kadris-paths li")), len(listed))
        self.set_field(self.element("#kadris-path-search"), "trifolium")
        with_trifolium = [line for line in listed if "Trifolium" in line]
        self.assertGreater(len(with_trifolium), 0)
        self.assertLess(len(with_trifolium), len(listed))
        self.wait_for(lambda: len(self.driver.find_elements(By.CSS_SELECTOR, "#kadris-paths li")) == len(with_trifolium))
        shown = [li.text for li in self.driver.find_elements(By.CSS_SELECTOR, "#kadris-paths li")]
        self.assertTrue(all("Trifolium repens" in text for text in shown))

    def test_a_dropped_file_is_read_like_a_chosen_one(self):
        self.open_page()
        content = (FIXTURES / "named.tsv").read_text()
        self.driver.execute_script("""
            const data = new DataTransfer();
            data.items.add(new File([arguments[0]], 'named.tsv', {type: 'text/tab-separated-values'}));
            // Anywhere on the page: here the footer, far from the file input.
            const zone = document.querySelector('footer');
            window.dropRefused = [];
            for (const kind of ['dragenter', 'dragover', 'drop']) {
              const event = new DragEvent(kind, {dataTransfer: data, bubbles: true, cancelable: true});
              zone.dispatchEvent(event);
              window.dropRefused.push(event.defaultPrevented);
            }
            """, content)
        # The browser is kept from opening the file in place of the page.
        self.assertEqual(self.driver.execute_script("return window.dropRefused"), [True, True, True])
        self.wait_for(lambda: "named.tsv (5 species)" in self.element("#matrix-source").text)
        names = [field.get_attribute("value") for field in self.driver.find_elements(By.CSS_SELECTOR, "#grid thead input")]
        self.assertEqual(names, ["Poa annua", "Carex flacca", "Briza, media", "Lolium", "Holcus"])
        self.run_kadris(800)
        json_link = [a for t, a in self.downloads_of("kadris").items() if "JSON" in t][0]
        _, batch_json, _ = batch_output(KADRIS_BATCH, FIXTURES, "--input", "auto", "--iterations", "800", "--format",
                                        "json", "named.tsv")
        self.assertEqual(without_threads(self.download(json_link)), without_threads(batch_json))

    def test_other_files_and_settings(self):
        # The page's defaults (the counter-based generator, its seed 1, the
        # null model by form) are the batch command's; an empty seed with the
        # classic generator is its -1; a seed beyond 2^53 goes through whole.
        for name, iterations, page, batch in [
                ("plain.txt", 700, {}, []),
                ("named.tsv", 1500, {"#kadris-seed": "18446744073709551615", "#kadris-null": "dyads"},
                 ["--seed", "18446744073709551615", "--null", "dyads"]),
                ("wide14.csv", 300, {"#kadris-generator": "classic"}, ["--generator", "classic", "--seed", "-1"])]:
            with self.subTest(name=name):
                self.open_page()
                self.give_file(FIXTURES / name)
                for field, value in page.items():
                    self.choose(field, value)
                self.run_kadris(iterations)
                self.assert_same_as_batch(self.kadris_downloads(),
                                          batch_files(KADRIS_BATCH, FIXTURES, "--iterations", str(iterations),
                                                      *batch, name))

    def test_the_clean_p_value_is_shown_where_p_at_least_m_is_rounding_noise(self):
        self.open_page()
        self.give_file(FIXTURES / "wide14.csv")
        self.run_kadris(100)
        self.element("#every-digit").click()
        row = [td.text for td in self.driver.find_elements(By.CSS_SELECTOR, "#kadris-summary tbody tr")[1]
               .find_elements(By.TAG_NAME, "td")]
        _, summary, _ = batch_output(KADRIS_BATCH, FIXTURES, "--iterations", "100", "--format", "csv", "wide14.csv")
        lines = summary.decode().splitlines()
        expected = dict(zip(lines[0].split(","), lines[2].split(",")))
        at_least = float(expected["P_AT_LEAST_M"])
        self.assertLess(at_least, 0)  # the dialogue's 1 - P(< M) for L = 2
        self.assertEqual(row[5], "0")  # N(=>M)
        self.assertEqual(float(row[6]), float(expected["P_VALUE"]))  # 1 / 101
        self.assertEqual([float(row[7]), float(row[8])], [float(expected["EXACT_MEAN"]), at_least])
        self.element("#every-digit").click()
        # Without every digit, EXACT MEAN and P(=>M) are not shown at all.
        tds = self.driver.find_elements(By.CSS_SELECTOR, "#kadris-summary tbody tr")[1].find_elements(By.TAG_NAME, "td")
        self.assertEqual([td.is_displayed() for td in tds[6:]], [True, False, False])

    def test_a_listing_cut_short_says_so_and_still_matches(self):
        self.open_page()
        self.give_file(FIXTURES / "hierarchy16.csv")
        self.set_field(self.element("#kadris-max-paths"), 8178)
        self.run_kadris(50)
        self.assertIn("The listing stops at 8,178 of 65,519 paths", self.element("#kadris-paths-count").text)
        _, _, err = batch_output(KADRIS_BATCH, FIXTURES, "--input", "auto", "--iterations", "50", "--max-paths",
                                 "8178", "hierarchy16.csv")
        self.assertEqual(self.element("#kadris-notice").text, err.strip().removeprefix("kadris-batch: "))
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#kadris-paths li")), 200)
        self.element("#kadris-paths-more").click()
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#kadris-paths li")), 400)
        self.assert_same_as_batch(self.kadris_downloads(),
                                  batch_files(KADRIS_BATCH, FIXTURES, "--iterations", "50", "--max-paths", "8178",
                                              "hierarchy16.csv"))

    def test_a_broken_file_shows_the_readers_message_with_line_and_column(self):
        status, _, err = batch_output(KADRIS_BATCH, FIXTURES, "--input", "matrix", "--iterations", "10", "broken.csv")
        self.assertEqual(status, 2)
        expected = err.strip().removeprefix("kadris-batch: ")
        self.assertIn("broken.csv:4:31:", expected)
        self.open_page()
        Select(self.element("#observations")).select_by_value("matrix")
        self.give_file(FIXTURES / "broken.csv")
        message = self.element("#matrix-message")
        self.assertTrue(message.is_displayed())
        self.assertEqual(message.text, expected)
        # The cell the reader stopped at, marked in the file's lines.
        line, column = (int(x) for x in expected.split(":")[1:3])
        marked = self.element("#broken-cell mark")
        text = (FIXTURES / "broken.csv").read_text().splitlines()[line - 1]
        self.assertTrue(text[column - 1:].startswith(marked.text), (text, column, marked.text))
        self.assertIn(f"line {line}", self.element("#broken-cell").text)
        self.run_button().click()
        self.wait_for(lambda: self.element("#kadris-error").is_displayed())
        self.assertEqual(self.element("#kadris-error").text, expected)
        self.assertTrue(self.element("#kadris-results").get_attribute("hidden"))

    def test_refused_settings_say_what_was_expected(self):
        # The batch command's message for the same value, its option named by the page's label.
        for field, option, label, value in [
                ("#kadris-iterations", "--iterations", "Iterations", "0"),
                ("#kadris-max-paths", "--max-paths", "Paths listed at most", "5"),
                ("#kadris-max-length", "--max-length", "Lengths drawn up to", "256")]:
            with self.subTest(field=field):
                status, _, err = batch_output(KADRIS_BATCH, EXAMPLES, "--input", "auto", option, value, "meadow.csv")
                self.assertEqual(status, 2)
                expected = err.strip().removeprefix("kadris-batch: ").replace(option, label)
                self.open_page()
                self.give_file(EXAMPLES / "meadow.csv")
                self.set_field(self.element(field), value)
                self.run_button().click()
                self.wait_for(lambda: self.element("#kadris-error").is_displayed())
                self.assertEqual(self.element("#kadris-error").text, expected)

    def test_win_counts_and_contests_by_either_rule(self):
        folder = EXAMPLES / "sites"
        for name, form, rule in [("greenhouse_wins.csv", "counts", "majority"), ("plot_contests.csv", "edges", "any"),
                                 ("plot_contests.csv", "auto", "majority")]:
            with self.subTest(name=name, form=form, rule=rule):
                self.open_page()
                Select(self.element("#observations")).select_by_value(form)
                Select(self.element("#rule")).select_by_value(rule)
                self.give_file(folder / name)
                self.assertFalse(self.element("#matrix-message").is_displayed())
                self.run_kadris(600)
                self.assert_same_as_batch(self.kadris_downloads(),
                                          batch_files(KADRIS_BATCH, folder, "--iterations", "600", "--input", form,
                                                      "--rule", rule, name))

    def test_a_file_read_in_the_wrong_form_is_refused_and_read_again_in_the_right_one(self):
        folder = EXAMPLES / "sites"
        _, _, err = batch_output(KADRIS_BATCH, folder, "--input", "matrix", "--iterations", "10", "plot_contests.csv")
        self.open_page()
        Select(self.element("#observations")).select_by_value("matrix")
        self.give_file(folder / "plot_contests.csv")
        self.assertEqual(self.element("#matrix-message").text, err.strip().removeprefix("kadris-batch: "))
        # The likely mending, offered and taken.
        fix = self.element("#matrix-fix-button")
        self.wait_for(fix.is_displayed)
        self.assertEqual(fix.text, "Read it as contests")
        fix.click()
        self.wait_for(lambda: "plot_contests.csv (4 species)" in self.element("#matrix-source").text)
        self.assertEqual(Select(self.element("#observations")).first_selected_option.get_attribute("value"), "edges")
        self.assertFalse(self.element("#matrix-message").is_displayed())
        self.assertFalse(self.element("#matrix-fix").is_displayed())
        self.assertIn("read as contests", self.element("#matrix-recognised").text)

    def test_ones_on_the_diagonal_are_announced_as_the_batch_command_warns(self):
        status, _, err = batch_output(KADRIS_BATCH, FIXTURES, "--input", "auto", "--iterations", "50", "diagonal.txt")
        self.assertEqual(status, 0)
        warning = err.strip().removeprefix("kadris-batch: ")
        self.assertIn("diagonal", warning)
        self.open_page()
        self.give_file(FIXTURES / "diagonal.txt")
        self.assertEqual(self.element("#matrix-notice").text, warning)
        self.run_kadris(50)
        self.assertEqual(self.element("#kadris-notice").text, warning)
        self.assert_same_as_batch(self.kadris_downloads(),
                                  batch_files(KADRIS_BATCH, FIXTURES, "--iterations", "50", "diagonal.txt"))

    def test_picture_options_are_the_batch_commands(self):
        self.open_page()
        self.give_file(FIXTURES / "wide14.csv")
        self.set_field(self.element("#kadris-title"), "Fourteen species & a title")
        self.set_field(self.element("#kadris-max-length"), 3)
        self.element("#kadris-all-panels").click()
        self.run_kadris(200)
        svg = [a for t, a in self.downloads_of("kadris").items() if "SVG" in t][0]
        self.assertEqual(self.download(svg),
                         batch_files(KADRIS_BATCH, FIXTURES, "--iterations", "200", "--title",
                                     "Fourteen species & a title", "--max-length", "3", "--all-panels",
                                     "wide14.csv")["svg"])

    def timed_download(self, link):
        """The bytes of a download made when chosen, and the seconds from the
        click to the file."""
        started = time.monotonic()
        data = self.download(link)
        return data, time.monotonic() - started

    def test_figures_for_a_paper_are_the_batch_commands_bytes(self):
        self.open_page()
        self.give_file(EXAMPLES / "meadow.csv")
        self.run_kadris(300)
        # The picture's size for a paper: no new run, the results stay up to date.
        self.set_field(self.element("#kadris-width"), "85")
        self.set_field(self.element("#kadris-font-size"), "7")
        self.element("#kadris-no-caption").click()
        self.assertFalse(self.element("#kadris-stale").is_displayed())
        self.assertEqual(self.element("#kadris-resolution").get_attribute("value"), "300")
        scratch = pathlib.Path(tempfile.mkdtemp())
        size = ["--width", "85mm", "--font-size", "7", "--no-caption"]
        for format in ["svg", "png", "pdf"]:
            link = [a for text, a in self.downloads_of("kadris").items() if f"Picture ({format.upper()})" in text][0]
            self.assertEqual(link.get_attribute("download"), f"meadow.{format}")
            page, seconds = self.timed_download(link)
            print(f"\nmeadow.{format}, 85 mm, 7 pt, on the page: {seconds:.2f} s, {len(page)} bytes", file=sys.stderr)
            extra = ["--resolution", "300"] if format == "png" else []
            status, _, err = batch_output(KADRIS_BATCH, EXAMPLES, "--input", "auto", "--iterations", "300", "--plot",
                                          str(scratch / f"p.{format}"), *size, *extra, "meadow.csv")
            self.assertEqual(status, 0, err)
            self.assertEqual(page, (scratch / f"p.{format}").read_bytes(), format)
        # The page's picture keeps the screen's layout, without the caption now.
        self.wait_for(lambda: self.driver.execute_script(
            "return pictures.get(document.getElementById('kadris-picture')).text.includes('font-size=\"13\"')"
            " === false"))
        # Too narrow for the font size: the layout's reason beside the fields,
        # as the batch command gives it.
        self.set_field(self.element("#kadris-width"), "20")
        self.set_field(self.element("#kadris-font-size"), "12")
        self.wait_for(lambda: self.element("#kadris-figure-message").is_displayed())
        _, _, err = batch_output(KADRIS_BATCH, EXAMPLES, "--iterations", "3", "--plot", str(scratch / "n.svg"),
                                 "--width", "20mm", "--font-size", "12", "meadow.csv")
        expected = err.strip().removeprefix("kadris-batch: ").replace("--width", "Width")
        self.assertIn("too narrow", expected)
        self.assertEqual(self.element("#kadris-figure-message").text, expected)
        self.assertEqual(self.element("#kadris-width").get_attribute("aria-invalid"), "true")
        self.assertIn(self.element("#kadris-figure-message").get_attribute("id"),
                      self.element("#kadris-width").get_attribute("aria-describedby"))
        link = [a for text, a in self.downloads_of("kadris").items() if "Picture (PDF)" in text][0]
        link.click()
        self.wait_for(lambda: self.element("#kadris-downloads-message").text.endswith(expected))
        # Too many pixels: the PNG writer's reason beside the resolution.
        self.set_field(self.element("#kadris-width"), "170")
        self.set_field(self.element("#kadris-font-size"), "")
        self.wait_for(lambda: not self.element("#kadris-figure-message").is_displayed())
        self.set_field(self.element("#kadris-resolution"), "2400")
        link = [a for text, a in self.downloads_of("kadris").items() if "Picture (PNG)" in text][0]
        link.click()
        self.wait_for(lambda: "pixels" in self.element("#kadris-figure-message").text)
        status, _, err = batch_output(KADRIS_BATCH, EXAMPLES, "--iterations", "3", "--plot", str(scratch / "n.png"),
                                      "--width", "170mm", "--resolution", "2400", "meadow.csv")
        self.assertNotEqual(status, 0)
        self.assertIn("more than the 100000000 a PNG may have", err)
        self.assertRegex(self.element("#kadris-figure-message").text,
                         r"^a PNG of \d+ x \d+ pixels at 2400 pixels an inch is larger than an image may be "
                         r"\(100000000 pixels, .*\): choose a lower resolution or a smaller width$")
        self.assertEqual(self.element("#kadris-resolution").get_attribute("aria-invalid"), "true")
        self.assertEqual(self.element("#kadris-width").get_attribute("aria-invalid"), "false")
        # veltor's picture in inches.
        self.element("#tab-veltor").click()
        self.set_field(self.element("#veltor-species"), 6)
        self.set_field(self.element("#veltor-iterations"), 200)
        self.run_button("Run veltor").click()
        self.wait_for(lambda: self.element("#veltor-status").text.startswith("Done"))
        self.set_field(self.element("#veltor-width"), "3.35")
        Select(self.element("#veltor-width-unit")).select_by_value("in")
        self.set_field(self.element("#veltor-font-size"), "8")
        self.element("#veltor-no-caption").click()
        self.set_field(self.element("#veltor-resolution"), "150")
        size = ["--width", "3.35in", "--font-size", "8", "--no-caption"]
        for format, extra in [("png", ["--resolution", "150"]), ("pdf", [])]:
            link = [a for text, a in self.downloads_of("veltor").items() if f"({format.upper()})" in text][0]
            page, seconds = self.timed_download(link)
            print(f"\nveltor_6.{format}, 3.35 in, 8 pt, on the page: {seconds:.2f} s", file=sys.stderr)
            status, _, err = batch_output(VELTOR_BATCH, FIXTURES, "--species", "6", "--iterations", "200", "--theta",
                                          "0.5", "--plot", str(scratch / f"v.{format}"), *size, *extra)
            self.assertEqual(status, 0, err)
            self.assertEqual(page, (scratch / f"v.{format}").read_bytes(), format)
        shutil.rmtree(scratch)

    def test_cancel_stops_a_long_run_at_once_and_the_page_stays_usable(self):
        self.open_page()
        self.give_file(FIXTURES / "wide14.csv")
        self.set_field(self.iterations_input(), 2000000000)
        self.run_button().click()
        self.wait_for(lambda: "Random matrices" in self.element("#kadris-status").text)
        self.wait_for(lambda: "left" in self.element("#kadris-status").text)
        # The page answers while the worker computes.
        self.assertEqual(self.driver.execute_script("return 6 * 7"), 42)
        started = time.monotonic()
        self.element("#kadris-cancel").click()
        self.wait_for(lambda: self.element("#kadris-status").text.startswith("Cancelled"), 5)
        self.assertLess(time.monotonic() - started, 2)
        self.assertIsNone(self.element("#kadris-run").get_attribute("disabled"))
        self.assertTrue(self.element("#kadris-results").get_attribute("hidden"))
        self.give_file(EXAMPLES / "meadow.csv")
        self.run_kadris(500)
        page = self.kadris_downloads()
        _, batch_json, _ = batch_output(KADRIS_BATCH, EXAMPLES, "--input", "auto", "--iterations", "500", "--format",
                                        "json", "meadow.csv")
        self.assertEqual(without_threads(page["json"]), without_threads(batch_json))

    def test_the_grid_toggles_pastes_and_renames(self):
        self.open_page()
        self.set_field(self.element("#grid-species"), 3)
        self.element("#grid-new").click()
        cells = self.driver.find_elements(By.CSS_SELECTOR, "#grid button.cell")
        self.assertEqual(len(cells), 9)
        cells[1].click()  # selects (1, 2), which stays 0
        self.assertEqual(cells[1].text, "0")
        self.assertEqual(self.driver.switch_to.active_element, cells[1])
        cells[1].click()  # toggles it
        # Keyboard: from (1, 2) down to (2, 2), right to (2, 3), Space toggles.
        self.driver.switch_to.active_element.send_keys(Keys.ARROW_DOWN, Keys.ARROW_RIGHT, " ")
        # A spreadsheet block pasted at (1, 3): the cells (1, 3) and (2, 3)... cut at the edge.
        self.driver.execute_script("""
            const data = new DataTransfer(); data.setData('text/plain', '1\\t0\\r\\n0\\t1\\r\\n');
            document.querySelectorAll('#grid button.cell')[2].dispatchEvent(
              new ClipboardEvent('paste', {clipboardData: data, bubbles: true}));""")
        names = self.driver.find_elements(By.CSS_SELECTOR, "#grid thead input")
        for field, name in zip(names, ["oak", "ash", "elm, field"]):
            self.set_field(field, name)
            field.send_keys(Keys.TAB)
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#grid button.cell")[1]
                         .get_attribute("aria-label"), "oak beats ash")
        self.run_kadris(400)
        page = self.kadris_downloads()
        folder = pathlib.Path(tempfile.mkdtemp())
        (folder / "grid").write_text('"","oak","ash","elm, field"\n"oak",0,1,1\n"ash",0,0,0\n"elm, field",0,0,0\n')
        # The paste put 1 at (1, 3) and 0 at (2, 3), over the 1 the keyboard set.
        self.assert_same_as_batch(page, batch_files(KADRIS_BATCH, folder, "--iterations", "400", "grid"))
        shutil.rmtree(folder)

    def test_every_control_is_labelled(self):
        self.open_page()
        self.give_file(EXAMPLES / "meadow.csv")
        self.run_kadris(100)
        unlabelled = self.driver.execute_script("""
            return [...document.querySelectorAll('input, button, select, textarea, [role=tab], [tabindex="0"]')]
              .filter((e) => !((e.labels && e.labels.length) || e.getAttribute('aria-label')
                               || e.getAttribute('aria-labelledby') || e.textContent.trim()))
              .map((e) => e.outerHTML.slice(0, 80));""")
        self.assertEqual(unlabelled, [])
        self.assertGreater(len(self.driver.find_elements(By.CSS_SELECTOR, "#grid button.cell[aria-label]")), 30)

    def test_a_paste_of_other_than_zeros_and_ones_is_refused(self):
        self.open_page()
        self.driver.execute_script("""
            const data = new DataTransfer(); data.setData('text/plain', '1 x');
            document.querySelector('#grid button.cell').dispatchEvent(
              new ClipboardEvent('paste', {clipboardData: data, bubbles: true}));""")
        self.assertIn('found "x"', self.element("#matrix-message").text)
        self.assertEqual({c.text for c in self.driver.find_elements(By.CSS_SELECTOR, "#grid button.cell")}, {"0"})

    def test_veltor_tab(self):
        self.open_page()
        self.element("#tab-kadris").send_keys(Keys.ARROW_RIGHT)
        self.assertTrue(self.element("#panel-veltor").is_displayed())
        self.assertFalse(self.element("#panel-kadris").is_displayed())
        self.set_field(self.element("#veltor-species"), 6)
        self.set_field(self.element("#veltor-iterations"), 900)
        self.set_field(self.element("#veltor-theta"), ".333")
        self.set_field(self.element("#veltor-title"), "Loops of six")
        # The defaults, then the classic generator with a seed of its own.
        for page_fields, batch in [({}, []), ({"#veltor-generator": "classic", "#veltor-seed": "-7"},
                                              ["--generator", "classic", "--seed", "-7"])]:
            for field, value in page_fields.items():
                self.choose(field, value)
            self.run_button("Run veltor").click()
            self.wait_for(lambda: self.element("#veltor-status").text.startswith("Done")
                          and not self.element("#veltor-results").get_attribute("class").count("stale"))
            links = self.downloads_of("veltor")
            page = {}
            for text, a in links.items():
                if "PNG" in text or "PDF" in text:
                    continue  # test_figures_for_a_paper compares them
                key = "json" if "JSON" in text else "csv" if "CSV" in text else "svg" if "SVG" in text else "text"
                page[key] = self.download(a)
            self.assert_same_as_batch(page, batch_files(VELTOR_BATCH, FIXTURES, "--species", "6", "--iterations",
                                                        "900", "--theta", ".333", "--title", "Loops of six", *batch))
        self.set_field(self.element("#veltor-theta"), "1.5")
        self.run_button("Run veltor").click()
        self.wait_for(lambda: self.element("#veltor-error").is_displayed())
        _, _, err = batch_output(VELTOR_BATCH, FIXTURES, "--species", "6", "--iterations", "9", "--theta", "1.5")
        self.assertEqual(self.element("#veltor-error").text,
                         err.strip().removeprefix("veltor-batch: ").replace("--theta", "THETA"))

    def test_opened_from_file_without_a_server(self):
        self.open_page((SITE / "index.html").as_uri())
        self.assertFalse(self.driver.execute_script("return crossOriginIsolated"))
        self.give_file(EXAMPLES / "meadow.csv")
        self.run_kadris(300)
        json_link = [a for t, a in self.downloads_of("kadris").items() if "JSON" in t][0]
        _, batch_json, _ = batch_output(KADRIS_BATCH, EXAMPLES, "--input", "auto", "--iterations", "300", "--format",
                                        "json", "meadow.csv")
        self.assertEqual(without_threads(self.download(json_link)), without_threads(batch_json))
        # A page from file:// fetches nothing: the faces of a PNG or PDF come
        # as a script. Its module's picture writers are built for size.
        self.set_field(self.element("#kadris-width"), "85")
        scratch = pathlib.Path(tempfile.mkdtemp())
        for format in ["png", "pdf"]:
            link = [a for t, a in self.downloads_of("kadris").items() if format.upper() in t][0]
            page, seconds = self.timed_download(link)
            print(f"\nmeadow.{format}, 85 mm, one-thread module from file://: {seconds:.2f} s", file=sys.stderr)
            status, _, err = batch_output(KADRIS_BATCH, EXAMPLES, "--input", "auto", "--iterations", "300", "--plot",
                                          str(scratch / f"p.{format}"), "--width", "85mm", "meadow.csv")
            self.assertEqual(status, 0, err)
            self.assertEqual(page, (scratch / f"p.{format}").read_bytes(), format)
        shutil.rmtree(scratch)

    def test_the_footer_gives_the_mit_licence_and_every_librarys_notice(self):
        self.open_page()
        footer = self.element("footer")
        self.assertIn("MIT licence", footer.text)
        links = {a.text: a.get_attribute("href") for a in footer.find_elements(By.CSS_SELECTOR, "a")}
        self.assertEqual(set(links), {"MIT licence", "JSON for Modern C++", "fmt", "Boost", "stb", "DejaVu"})
        # Only the notices of what the module holds: neither the command-line
        # parser nor the counter-based generator's library is compiled into it.
        self.assertEqual(sorted(p.name for p in (SITE / "licences").iterdir()),
                         ["Boost.txt", "DejaVu.txt", "LICENSE.txt", "fmt.txt", "json.txt", "stb.txt"])
        for name, href in links.items():
            with self.subTest(link=name):
                self.assertTrue(href.startswith(self.url), href)
                notice = SITE / href[len(self.url):]
                self.assertTrue(notice.is_file(), notice)
                text = notice.read_text()
                if name == "MIT licence":
                    self.assertEqual(text, (HERE.parent.parent / "LICENSE").read_text())
                else:
                    self.assertRegex(text, r"(?m)^Copyright: \S")
                    self.assertRegex(text, r"(?m)^License: \S")

    def test_threads_when_cross_origin_isolated_give_the_same_numbers(self):
        self.open_page()
        self.assertTrue(self.driver.execute_script("return crossOriginIsolated"))
        field = self.element("#kadris-threads")
        self.wait_for(lambda: field.is_enabled())
        # The browser counts the processors this process may run on, as nproc
        # does; the page offers no more threads than that.
        most = min(len(os.sched_getaffinity(0)), 16)
        self.assertEqual(field.get_attribute("value"), str(most))
        self.give_file(FIXTURES / "wide14.csv")
        self.set_field(field, min(4, most))
        self.run_kadris(5000)
        page = self.kadris_downloads()
        self.assertNotIn("threads", json.loads(page["json"])["input"])
        self.assert_same_as_batch(page, batch_files(KADRIS_BATCH, FIXTURES, "--iterations", "5000", "--threads", "3",
                                                    "wide14.csv"))

    # ------------------------------------------- several files, state, size

    def give_files(self, paths):
        files = self.driver.find_elements(By.CSS_SELECTOR, "input[type=file]")
        self.assertEqual(len(files), 1, "the page has one file input")
        self.assertTrue(files[0].get_attribute("multiple"))
        files[0].send_keys("\n".join(str(p) for p in paths))

    def test_a_folder_of_five_files_one_broken(self):
        folder = EXAMPLES / "sites"
        names = sorted(p.name for p in folder.iterdir())
        self.assertEqual(len(names), 5)
        arguments = ["--keep-going", "--input", "auto", "--iterations", "300"]
        status, _, err = batch_output(KADRIS_BATCH, folder, *arguments, "--format", "csv", *names)
        self.assertEqual(status, 2)
        broken = [line.removeprefix("kadris-batch: ") for line in err.splitlines() if "site4.csv:" in line]
        self.assertEqual(len(broken), 1)
        self.open_page()
        # The folder option turns the one input into a folder's chooser.
        self.element("#folder-choice").click()
        self.assertTrue(self.driver.execute_script("return document.getElementById('matrix-file').webkitdirectory"))
        self.element("#folder-choice").click()
        self.give_files(folder / name for name in names)
        self.wait_for(lambda: "5 files together; 4 of them read" in self.element("#matrix-source").text)
        listed = [li.text for li in self.driver.find_elements(By.CSS_SELECTOR, "#file-list li")]
        self.assertEqual(len(listed), 5)
        self.assertIn(broken[0] + " (skipped)", listed)
        self.assertIn("greenhouse_wins.csv: read as win counts: 5 individuals", "\n".join(listed))
        self.assertIn("plot_contests.csv: read as contests:", "\n".join(listed))
        self.run_kadris(300)
        self.assertEqual([li.text for li in self.driver.find_elements(By.CSS_SELECTOR, "#kadris-skipped li")], broken)
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#grid button.cell"), [])
        self.assertTrue(self.element("#grid-new").is_displayed())
        # One combined summary with a file column, as the batch command's.
        shown = self.cells_of("#kadris-summary tbody tr:not(.fold)")
        csv_lines = batch_output(KADRIS_BATCH, folder, *arguments, "--format", "csv", *names)[1].decode().splitlines()
        header = csv_lines[0].split(",")
        self.assertEqual(header[0], "FILE")
        self.assertEqual([row[0] for row in shown], [line.split(",")[0] for line in csv_lines[1:]])
        self.assertEqual([row[1:3] for row in shown],
                         [[line.split(",")[1], line.split(",")[2]] for line in csv_lines[1:]])
        # Each file's P_GLOBAL beside the summary, as its rows in the CSV give it.
        global_of = {line.split(",")[0]: line.split(",")[header.index("P_GLOBAL")] for line in csv_lines[1:]}
        captions = [li.text for li in self.driver.find_elements(By.CSS_SELECTOR, "#kadris-summary-caption li")]
        self.assertEqual(len(captions), len(global_of))
        for caption in captions:
            source = caption.split(":", 1)[0]
            self.assertIn(f"P_GLOBAL {float(global_of[source]):.6g}", caption)
        # The downloads: the combined bytes of the batch command.
        links = self.downloads_of("kadris")
        for words, extra in [("Summary", []), ("Null", ["--table", "null"]), ("Observed paths", ["--table", "paths"])]:
            link = [a for text, a in links.items() if words in text][0]
            _, expected, _ = batch_output(KADRIS_BATCH, folder, *arguments, "--format", "csv", *extra, *names)
            self.assertEqual(self.download(link), expected, words)
        link = [a for text, a in links.items() if "JSON" in text][0]
        _, expected, _ = batch_output(KADRIS_BATCH, folder, *arguments, "--format", "json", *names)
        page = self.download(link)
        self.assertEqual([without_threads_of(d) for d in json.loads(page)],
                         [without_threads_of(d) for d in json.loads(expected)])
        strip = lambda d: [l for l in d.split(b"\n") if b'"threads"' not in l]  # noqa: E731
        self.assertEqual(strip(page), strip(expected))
        # Each file's picture, as the batch command draws it into a folder.
        pictures = pathlib.Path(tempfile.mkdtemp())
        batch_output(KADRIS_BATCH, folder, *arguments, "--format", "csv", "--plot", str(pictures), *names)
        for name in names:
            stem = name.rsplit(".", 1)[0]
            if not (pictures / f"{stem}.svg").exists():
                continue
            link = [a for text, a in links.items() if f"Picture of {name}" in text][0]
            self.assertEqual(self.download(link), (pictures / f"{stem}.svg").read_bytes(), name)
        shutil.rmtree(pictures)

    def test_a_cancel_a_file_chosen_during_a_run_and_stale_results(self):
        self.open_page()
        self.give_file(EXAMPLES / "meadow.csv")
        self.run_kadris(200)
        self.assertFalse(self.element("#kadris-stale").is_displayed())
        # A setting changed: the results are out of date at once.
        self.set_field(self.iterations_input(), 2000000000)
        self.assertTrue(self.element("#kadris-stale").is_displayed())
        self.set_field(self.iterations_input(), 200)
        self.assertFalse(self.element("#kadris-stale").is_displayed())
        # A long run; a file chosen meanwhile waits, visibly.
        self.give_file(FIXTURES / "wide14.csv")
        self.set_field(self.iterations_input(), 2000000000)
        self.run_button().click()
        self.wait_for(lambda: "Random matrices" in self.element("#kadris-status").text)
        self.element("input[type=file]").send_keys(str(FIXTURES / "named.tsv"))
        self.wait_for(lambda: "Queued: named.tsv" in self.element("#matrix-source").text)
        self.assertIn("wide14.csv", self.element("#matrix-source").text)
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#grid thead input")[0].get_attribute("value"),
                         "1")
        self.element("#kadris-cancel").click()
        self.wait_for(lambda: self.element("#kadris-status").text.startswith("Cancelled"), 5)
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "kadris-run")
        # The cancel ended the worker that held meadow's run: its picture is refused, with the reason.
        [a for t, a in self.downloads_of("kadris").items() if "Picture (PNG)" in t][0].click()
        self.wait_for(lambda: "no longer in the analyses' memory" in self.element("#kadris-downloads-message").text)
        # What the next run reads is what the page shows: the queued file.
        self.wait_for(lambda: "The run takes named.tsv (5 species)" in self.element("#matrix-source").text)
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#grid thead input")[0].get_attribute("value"),
                         "Poa annua")
        self.assertTrue(self.element("#kadris-stale").is_displayed())
        self.run_kadris(300)
        self.assertFalse(self.element("#kadris-stale").is_displayed())
        self.assertIn("named.tsv", self.element("#kadris-summary-caption").text)
        # A grid edit: out of date again, then back to the file.
        cell = self.driver.find_elements(By.CSS_SELECTOR, "#grid button.cell")[1]
        before = cell.text
        cell.click()
        cell.click()
        self.assertTrue(self.element("#kadris-stale").is_displayed())
        self.assertEqual(self.element("#matrix-source").text, "The run takes the grid as it is now.")
        self.assertNotEqual(cell.text, before)
        self.element("#back-to-file").click()
        self.wait_for(lambda: "The run takes named.tsv" in self.element("#matrix-source").text)
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#grid button.cell")[1].text, before)
        # A file that does not read: the results are marked, not left as if current.
        Select(self.element("#observations")).select_by_value("matrix")
        self.give_file(FIXTURES / "broken.csv")
        self.assertTrue(self.element("#kadris-stale").is_displayed())
        self.run_button().click()
        self.wait_for(lambda: self.element("#kadris-error").is_displayed())
        self.assertTrue(self.element("#kadris-stale").is_displayed())

    def test_a_large_group_exact_integers_folded_lengths_whole_names(self):
        folder = pathlib.Path(tempfile.mkdtemp())
        generator = random.Random(149)
        n = 149
        names = [f"x{i + 1}" for i in range(n)]
        rows = [[0] * n for _ in range(n)]
        for i in range(n):
            for j in range(i + 1, n):
                # Every pair decided, either way alike.
                if generator.random() < 0.5:
                    rows[i][j] = 1
                else:
                    rows[j][i] = 1
        (folder / "group149.csv").write_text(
            "," + ",".join(names) + "\n" + "".join(f"{names[i]},{','.join(map(str, rows[i]))}\n" for i in range(n)))
        self.open_page()
        self.watch_main_thread()
        self.give_file(folder / "group149.csv")
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#grid button.cell"), [])
        self.assertIn("149 species", self.element("#large-summary").text)
        self.element("#show-matrix").click()
        lines = self.element("#matrix-text").text.splitlines()
        self.assertEqual(len(lines), n)
        self.assertEqual(lines[0].split()[-1], "".join(map(str, rows[0])))
        self.run_kadris(20)
        _, summary, _ = batch_output(KADRIS_BATCH, folder, "--input", "auto", "--iterations", "20", "--format", "csv",
                                     "group149.csv")
        lines = summary.decode().splitlines()
        csv_rows = [dict(zip(lines[0].split(","), line.split(","))) for line in lines[1:]]
        shown = self.cells_of("#kadris-summary tbody tr:not(.fold)")
        self.assertEqual(len(shown), n - 1)
        # T, M and N(>=M) digit for digit, far beyond a double's 2^53.
        self.assertEqual([row[1] for row in shown], [row["T"] for row in csv_rows])
        self.assertGreater(max(int(row[1]) for row in shown), 2 ** 64)
        self.assertEqual([row[3] for row in shown], [row["M"] for row in csv_rows])
        self.assertEqual([row[5] for row in shown], [row["N_AT_LEAST_M"] for row in csv_rows])
        folds = [tr.text for tr in self.driver.find_elements(By.CSS_SELECTOR, "#kadris-summary tr.fold")]
        self.assertEqual(len(folds), 1)
        empty = [row["L"] for row in csv_rows if row["M"] == "0" and float(row["MEAN"]) == 0]
        self.assertIn(f"lengths {empty[0]}–{empty[-1]}: no path", folds[0])
        self.assertEqual(empty[-1], "148")
        # Whole names: "x14" is x14, not x140 to x149.
        paths = batch_output(KADRIS_BATCH, folder, "--input", "auto", "--iterations", "20", "--format", "csv",
                             "--table", "paths", "group149.csv")[1].decode().splitlines()
        species = paths[0].split(",").index("SPECIES")
        listed = [line.split(",")[species].split(" > ") for line in paths[1:]]
        name = next(f"x{k}" for k in range(1, 15)
                    if 0 < sum(f"x{k}" in p for p in listed) < sum(any(s.startswith(f"x{k}") for s in p) for p in listed))
        self.set_field(self.element("#kadris-path-search"), name)
        expected = f"{sum(name in p for p in listed):,} of "
        self.wait_for(lambda: self.element("#kadris-paths-count").text.startswith(expected), 10)
        self.assertTrue(all(name in li.text.split(": ", 1)[1].split(" > ")
                            for li in self.driver.find_elements(By.CSS_SELECTOR, "#kadris-paths li")))
        tasks = self.long_tasks()
        print(f"\n149 species, main-thread tasks over 50 ms: {tasks}", file=sys.stderr)
        self.assertEqual([t for t in tasks if t > 50], [])
        shutil.rmtree(folder)

    def test_veltor_at_256_species(self):
        self.open_page()
        self.watch_main_thread()
        self.element("#tab-veltor").click()
        self.set_field(self.element("#veltor-species"), 256)
        self.set_field(self.element("#veltor-iterations"), 12)
        self.run_button("Run veltor").click()
        self.wait_for(lambda: self.element("#veltor-status").text.startswith("Done"), 120)
        self.assertFalse(self.element("#veltor-error").is_displayed())
        self.assertIn("256 species", self.element("#veltor-caption").text)
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#veltor-table tbody tr")), 200)
        link = [a for text, a in self.downloads_of("veltor").items() if "CSV" in text][0]
        _, expected, _ = batch_output(VELTOR_BATCH, FIXTURES, "--species", "256", "--iterations", "12", "--theta", "0.5",
                                      "--format", "csv")
        self.assertEqual(self.download(link), expected)
        tasks = self.long_tasks()
        print(f"\nveltor 256 species, main-thread tasks over 50 ms: {tasks}", file=sys.stderr)
        self.assertEqual([t for t in tasks if t > 50], [])

    def test_phone_width(self):
        self.open_page()
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": 390, "height": 844, "deviceScaleFactor": 2, "mobile": True})
        self.give_file(EXAMPLES / "meadow.csv")
        self.run_kadris(200)
        width = self.driver.execute_script("return document.documentElement.clientWidth")
        self.assertLessEqual(self.driver.execute_script("return document.documentElement.scrollWidth"), width)
        # The tabs on one line.
        tops = {tab.rect["y"] for tab in self.driver.find_elements(By.CSS_SELECTOR, "[role=tab]")}
        self.assertEqual(len(tops), 1)
        # The p-value column within the screen.
        heading = [th for th in self.driver.find_elements(By.CSS_SELECTOR, "#kadris-summary th")
                   if th.text == "p-value"][0]
        self.assertLessEqual(heading.rect["x"] + heading.rect["width"], width)
        # The picture as one panel per row, each as wide as the screen allows.
        self.assertFalse(self.element("#kadris-picture img.whole").is_displayed())
        panels = self.driver.find_elements(By.CSS_SELECTOR, "#kadris-picture .panels svg")
        self.assertEqual(len(panels), 4)
        # Once the page has laid them out (a panel's place may still move
        # while the rest of the results settles).
        self.wait_for(lambda: len({p.rect["x"] for p in panels}) == 1)
        self.assertGreater(panels[0].rect["width"], 0.8 * width)
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_keyboard_only(self):
        self.open_page()
        self.assertTrue(self.element("#kadris-run").get_attribute("disabled"))
        self.assertIn("Choose a file first", self.element("#kadris-run-reason").text)
        self.give_file(FIXTURES / "wide14.csv")
        self.assertIsNone(self.element("#kadris-run").get_attribute("disabled"))
        field = self.iterations_input()
        self.set_field(field, 2000000000)
        # From the field to Run by Tab alone, then Enter.
        active = field
        for _ in range(30):
            active.send_keys(Keys.TAB)
            active = self.driver.switch_to.active_element
            if active.get_attribute("id") == "kadris-run":
                break
        self.assertEqual(active.get_attribute("id"), "kadris-run")
        active.send_keys(Keys.ENTER)
        self.wait_for(lambda: "Random matrices" in self.element("#kadris-status").text)
        # Focus on Cancel; veltor's Run is off, and says why.
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "kadris-cancel")
        self.assertTrue(self.element("#veltor-run").get_attribute("disabled"))
        self.assertIn("kadris run must end", self.driver.execute_script(
            "return document.getElementById('veltor-run-reason').textContent"))
        self.driver.switch_to.active_element.send_keys(Keys.ENTER)
        self.wait_for(lambda: self.element("#kadris-status").text.startswith("Cancelled"), 5)
        run = self.driver.switch_to.active_element
        self.assertEqual(run.get_attribute("id"), "kadris-run")
        self.set_field(field, 300)
        run.send_keys(Keys.ENTER)
        self.wait_for(lambda: self.element("#kadris-status").text.startswith("Done"))
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "kadris-results-title")
        self.assertIsNone(self.element("#veltor-run").get_attribute("disabled"))
        # The grid by keys: Space toggles the selected cell.
        self.set_field(self.element("#grid-species"), 3)
        self.element("#grid-species").send_keys(Keys.TAB, Keys.ENTER)
        self.driver.find_elements(By.CSS_SELECTOR, "#grid button.cell")[0].send_keys(Keys.ARROW_RIGHT, " ")
        self.assertEqual([c.text for c in self.driver.find_elements(By.CSS_SELECTOR, "#grid button.cell")][:3],
                         ["0", "1", "0"])
        # A failed run leaves focus on its message.
        self.set_field(field, 0)
        self.run_button().send_keys(Keys.ENTER)
        self.wait_for(lambda: self.element("#kadris-error").is_displayed())
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "kadris-error")

    def test_what_was_recognised_and_the_words_for_a_paper(self):
        folder = EXAMPLES / "sites"
        self.open_page()
        self.assertEqual(Select(self.element("#observations")).first_selected_option.get_attribute("value"), "auto")
        self.give_file(folder / "greenhouse_wins.csv")
        rows = [line.split(",")[1:] for line in (folder / "greenhouse_wins.csv").read_text().splitlines()[1:]]
        wins = [[int(c) for c in row] for row in rows]
        n = len(wins)
        pairs = [(wins[i][j], wins[j][i]) for i in range(n) for j in range(i + 1, n)]
        tied = sum(1 for a, b in pairs if a == b and a > 0)
        never = sum(1 for a, b in pairs if a == b == 0)
        self.assertEqual(self.element("#matrix-recognised").text,
                         f"greenhouse_wins.csv: read as win counts: {n} individuals, {tied} tied "
                         f"pair{'s' if tied != 1 else ''}, {never} pair{'s' if never != 1 else ''} never met.")
        self.run_kadris(400)
        words = self.element("#kadris-results").text
        for column in ["L", "T", "THETA", "M", "MEAN", "p-value"]:
            self.assertIn(f"\n{column}\n", words)
        self.assertIn("This is the one to report", words)
        self.assertTrue(self.element("#null-words").text.count(".") >= 2)
        document = json.loads(self.download([a for t, a in self.downloads_of("kadris").items() if "JSON" in t][0]))
        sentence = self.element("#methods-sentence").get_attribute("value")
        self.assertEqual([document["input"]["generator"], document["input"]["seed"]], ["philox", 1])
        for part in ["400", "(Philox4x32-10) with seed 1", f'null model "{document["input"]["null"]}"',
                     f"P_GLOBAL = {document['p_global']:.6g}", f"kadris {document['version']}"]:
            self.assertIn(part, sentence)
        page_words = self.driver.execute_script("return document.body.innerText")
        for jargon in ["--max-paths", "--input", "dialogue", "8178 or more"]:
            self.assertNotIn(jargon, page_words)
        # A block pasted with a row and a column of names.
        self.set_field(self.element("#grid-species"), 3)
        self.element("#grid-new").click()
        self.driver.execute_script("""
            const data = new DataTransfer();
            data.setData('text/plain', '\\toak\\tash\\telm\\noak\\t0\\t1\\t1\\nash\\t0\\t0\\t1\\nelm\\t0\\t0\\t0\\n');
            document.querySelector('#grid button.cell').dispatchEvent(
              new ClipboardEvent('paste', {clipboardData: data, bubbles: true}));""")
        self.assertFalse(self.element("#matrix-message").is_displayed())
        self.assertEqual([c.text for c in self.driver.find_elements(By.CSS_SELECTOR, "#grid button.cell")],
                         ["0", "1", "1", "0", "0", "1", "0", "0", "0"])
        self.assertEqual([f.get_attribute("value") for f in self.driver.find_elements(By.CSS_SELECTOR, "#grid thead input")],
                         ["oak", "ash", "elm"])

    def test_dominance_indices_and_scores(self):
        folder = EXAMPLES / "sites"
        # The page's default seed is the batch command's, for the index tests too.
        arguments = ["--input", "auto", "--iterations", "300", "--indices"]
        for names in [["greenhouse_wins.csv"], ["greenhouse_wins.csv", "plot_contests.csv"]]:
            with self.subTest(files=len(names)):
                self.open_page()
                # By key: a click may land elsewhere while the page still settles.
                self.element("#kadris-indices").send_keys(Keys.SPACE)
                self.wait_for(self.element("#kadris-indices").is_selected, 5)
                Select(self.element("#kadris-scores")).select_by_value("dij")
                self.give_files(folder / name for name in names)
                self.wait_for(lambda: "The run takes" in self.element("#matrix-source").text)
                self.assertTrue(self.element("#kadris-indices").is_selected())
                self.run_kadris(300)
                self.wait_for(lambda: any("Dominance indices" in text for text in self.downloads_of("kadris")), 20)
                links = self.downloads_of("kadris")
                several = ["--keep-going"] if len(names) > 1 else []
                for words, table in [("Dominance indices", "indices"), ("Dominance scores", "scores")]:
                    link = [a for text, a in links.items() if words in text][0]
                    _, expected, err = batch_output(KADRIS_BATCH, folder, *several, *arguments, "--scores", "dij",
                                                    "--format", "csv", "--table", table, *names)
                    self.assertEqual(self.download(link), expected, (words, err))
                _, expected, _ = batch_output(KADRIS_BATCH, folder, *several, *arguments, "--scores", "dij",
                                              "--format", "json", *names)
                page = json.loads(self.download([a for t, a in links.items() if "JSON" in t][0]))
                expected = json.loads(expected)
                if len(names) == 1:
                    page, expected = [page], [expected]
                self.assertEqual([without_threads_of(d) for d in page], [without_threads_of(d) for d in expected])
                # On screen: each index with its p-value, each individual's score.
                shown = self.cells_of("#kadris-indices-table tbody tr")
                self.assertEqual(len(shown), 4 * len(names))
                first = expected[0]["indices"]
                self.assertEqual(float(shown[1][-3 if len(names) == 1 else -3]), float(f"{first['TTRI']:.6g}"))
                self.assertEqual(len(self.cells_of("#kadris-scores-table tbody tr")),
                                 sum(len(d["scores"]) for d in expected))

    def test_budgets_size(self):
        site = sorted(p for p in SITE.rglob("*") if p.is_file())
        page = [p for p in site if p.parent == SITE and p.name != "analysis-worker.js"]
        for variant, files in [("one thread", page + [SITE / "analysis-worker.js"]),
                               ("threads", page + [p for p in site if p.parent.name == "threads"])]:
            total = sum(p.stat().st_size for p in files)
            compressed = sum(len(gzip.compress(p.read_bytes(), 9)) for p in files)
            print(f"\npage with its module, {variant}: {total} bytes, {compressed} bytes compressed (gzip -9)",
                  file=sys.stderr)
            # The picture writers (PNG and PDF with their glyphs and image
            # writer) added 169 KB, 61 KB compressed, built for size.
            self.assertLess(total, 1_920_000)
            self.assertLess(compressed, 561_000)

    def timed_page_run(self, path, iterations, threads):
        """The seconds the worker took for a run of the page, and the main
        thread's tasks of more than 50 ms from Run to the results."""
        self.open_page()
        self.driver.execute_script("""
            window.longTasks = [];
            new PerformanceObserver((list) => list.getEntries().forEach(
              (e) => window.longTasks.push(e.duration))).observe({type: 'longtask'});""")
        self.give_file(path)
        self.wait_for(lambda: self.element("#kadris-threads").is_enabled())
        self.set_field(self.element("#kadris-threads"), threads)
        self.set_field(self.iterations_input(), iterations)
        self.run_button().click()
        self.wait_for(lambda: self.element("#kadris-status").text.startswith("Done"), 300)
        return (float(self.element("#kadris-status").get_attribute("data-seconds")),
                self.driver.execute_script("return window.longTasks"))

    def test_budgets_main_thread_and_time(self):
        """No main-thread task over 50 ms during a run; the time of one
        thread in the page against native kadris-batch --threads 1 is
        measured and printed (docs/web.md has the figures)."""
        for name, iterations, folder in [("meadow.csv", 3000000, EXAMPLES), ("wide14.csv", 2000000, FIXTURES)]:
            # Taken in turns, so that a load on the machine weighs on both alike.
            native, page, long_tasks = [], [], []
            for _ in range(3):
                started = time.monotonic()
                status, _, err = batch_output(KADRIS_BATCH, folder, "--threads", "1", "--iterations",
                                              str(iterations), "--format", "json", name)
                native.append(time.monotonic() - started)
                self.assertEqual(status, 0, err)
                seconds, tasks = self.timed_page_run(folder / name, iterations, 1)
                page.append(seconds)
                long_tasks += tasks
            print(f"\n{name}, {iterations} iterations, one thread: native {min(native):.2f} s, page {min(page):.2f} s "
                  f"({min(page) / min(native):.2f} times); main-thread tasks over 50 ms: {long_tasks}",
                  file=sys.stderr)
            self.assertGreater(min(page), 0.3, "the run must be long enough to watch the main thread")
            self.assertEqual([t for t in long_tasks if t > 50], [])

    def test_screenshots_at_normal_size_200_percent_and_a_phones_width(self):
        self.open_page()
        self.give_file(EXAMPLES / "meadow.csv")
        self.run_kadris(10000)
        for name, width, height, scale, mobile in [("normal", 1280, 900, 1, False), ("zoom200", 640, 450, 2, False),
                                                   ("phone", 390, 844, 3, True), ("readme", 960, 760, 1, False)]:
            with self.subTest(name=name):
                self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                            {"width": width, "height": height, "deviceScaleFactor": scale,
                                             "mobile": mobile})
                self.driver.execute_script("window.scrollTo(0, 0)")
                overflow = self.driver.execute_script(
                    "return document.documentElement.scrollWidth - document.documentElement.clientWidth")
                self.assertLessEqual(overflow, 0, f"the page scrolls sideways at {name}")
                for anchor in ["h1", "#kadris-settings-title", "#kadris-results-title"]:
                    self.driver.execute_script("arguments[0].scrollIntoView()", self.element(anchor))
                    shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {"format": "png"})
                    (SCREENSHOTS / f"{name}-{anchor.strip('#')}.png").write_bytes(base64.b64decode(shot["data"]))
        # veltor's tab after a run, at a phone's width.
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        self.element("#tab-veltor").click()
        self.run_button("Run veltor").click()
        self.wait_for(lambda: self.element("#veltor-status").text.startswith("Done"))
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": 390, "height": 844, "deviceScaleFactor": 2, "mobile": True})
        self.assertLessEqual(self.driver.execute_script(
            "return document.documentElement.scrollWidth - document.documentElement.clientWidth"), 0)
        self.driver.execute_script("arguments[0].scrollIntoView()", self.element("#veltor-results-title"))
        shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {"format": "png"})
        (SCREENSHOTS / "phone-veltor-results.png").write_bytes(base64.b64decode(shot["data"]))
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def main():
    global SITE, KADRIS_BATCH, VELTOR_BATCH, SCREENSHOTS
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    SITE = pathlib.Path(sys.argv[1]).resolve()
    KADRIS_BATCH, VELTOR_BATCH = (str(pathlib.Path(p).resolve()) for p in sys.argv[2:4])
    SCREENSHOTS = pathlib.Path(sys.argv[4]).resolve()
    SCREENSHOTS.mkdir(parents=True, exist_ok=True)
    program = unittest.main(argv=[sys.argv[0], "-v", *sys.argv[5:]], exit=False)
    sys.exit(0 if program.result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
