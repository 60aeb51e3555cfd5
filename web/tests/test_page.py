#!/usr/bin/python3
"""The web page in a real browser (Debian's chromium, headless, through
chromedriver): matrix files given to the page's file input, runs, and the
downloads compared byte for byte with what the batch commands write for the
same file and settings; broken files and settings, cancelling, the grid,
veltor's tab, the page opened from file://, the budgets of size and of the
main thread, and screenshots at normal size, 200 % zoom and a phone's width.

Run: test_page.py SITE KADRIS_BATCH VELTOR_BATCH SCREENSHOT_FOLDER [unittest options, e.g. -k cancel]
"""
import base64
import gzip
import json
import os
import pathlib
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
    # The page names no generator, so its module runs the classic one, which
    # the batch commands then must be told.
    done = subprocess.run([command, "--generator", "classic", *arguments], cwd=folder, capture_output=True,
                          check=False)
    return done.returncode, done.stdout, done.stderr.decode()


def batch_files(command, folder, *arguments):
    """The text, CSV tables, JSON and picture of one run of kadris-batch (or
    veltor-batch), each from its own invocation."""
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


def without_threads(document):
    """The JSON document, which holds no thread count: the page's and a
    native command's are the same whatever their threads."""
    parsed = json.loads(document)
    assert "threads" not in parsed["input"], "the JSON document names the thread count"
    return parsed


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
                      and not any(p.suffix == ".crdownload" for p in target.parent.iterdir()), 30)
        return target.read_bytes()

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
        self.assertIn("P(=>M)", table)
        self.element("#every-digit").click()
        shown = [[td.text for td in tr.find_elements(By.TAG_NAME, "td")]
                 for tr in self.driver.find_elements(By.CSS_SELECTOR, "#kadris-summary tbody tr")]
        lines = page["summary.csv"].decode().splitlines()
        csv_rows = [dict(zip(lines[0].split(","), line.split(","))) for line in lines[1:]]
        self.assertEqual(len(shown), 5)
        columns = ["L", "T", "THETA", "M", "MEAN", "N_AT_LEAST_M", "P_VALUE", "P_AT_LEAST_M"]
        for row, csv_row in zip(shown, csv_rows):
            # Every column shown against the CSV, to the bit.
            self.assertEqual([float(v) for v in row], [float(csv_row[c]) for c in columns])
        self.assertTrue(self.element("#kadris-picture svg").is_displayed())
        # The observed paths, searched by a species' name.
        listed = [line for line in page["paths.csv"].decode().splitlines()[1:]]
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#kadris-paths li")), len(listed))
        self.set_field(self.element("#kadris-path-search"), "trifolium")
        with_trifolium = [line for line in listed if "Trifolium" in line]
        self.assertGreater(len(with_trifolium), 0)
        self.assertLess(len(with_trifolium), len(listed))
        shown = [li.text for li in self.driver.find_elements(By.CSS_SELECTOR, "#kadris-paths li")]
        self.assertEqual(len(shown), len(with_trifolium))
        self.assertTrue(all("Trifolium repens" in text for text in shown))

    def test_a_dropped_file_is_read_like_a_chosen_one(self):
        self.open_page()
        content = (FIXTURES / "named.tsv").read_text()
        self.driver.execute_script("""
            const data = new DataTransfer();
            data.items.add(new File([arguments[0]], 'named.tsv', {type: 'text/tab-separated-values'}));
            const zone = document.getElementById('drop-zone');
            for (const kind of ['dragenter', 'dragover', 'drop'])
              zone.dispatchEvent(new DragEvent(kind, {dataTransfer: data, bubbles: true, cancelable: true}));
            """, content)
        self.wait_for(lambda: "named.tsv (5 species)" in self.element("#matrix-source").text)
        names = [field.get_attribute("value") for field in self.driver.find_elements(By.CSS_SELECTOR, "#grid thead input")]
        self.assertEqual(names, ["Poa annua", "Carex flacca", "Briza, media", "Lolium", "Holcus"])
        self.run_kadris(800)
        json_link = [a for t, a in self.downloads_of("kadris").items() if "JSON" in t][0]
        _, batch_json, _ = batch_output(KADRIS_BATCH, FIXTURES, "--iterations", "800", "--format", "json", "named.tsv")
        self.assertEqual(without_threads(self.download(json_link)), without_threads(batch_json))

    def test_other_files_and_settings(self):
        for name, iterations, seed in [("plain.txt", 700, "-1"), ("named.tsv", 1500, "12345"),
                                       ("wide14.csv", 300, "-7")]:
            with self.subTest(name=name):
                self.open_page()
                self.give_file(FIXTURES / name)
                self.set_field(self.element("#kadris-seed"), seed)
                self.run_kadris(iterations)
                self.assert_same_as_batch(self.kadris_downloads(),
                                          batch_files(KADRIS_BATCH, FIXTURES, "--iterations", str(iterations),
                                                      "--seed", seed, name))

    def test_the_clean_p_value_is_shown_where_p_at_least_m_is_rounding_noise(self):
        self.open_page()
        self.give_file(FIXTURES / "wide14.csv")
        self.run_kadris(100)
        self.element("#every-digit").click()
        row = [td.text for td in self.driver.find_elements(By.CSS_SELECTOR, "#kadris-summary tbody tr")[1]
               .find_elements(By.TAG_NAME, "td")]
        _, summary, _ = batch_output(KADRIS_BATCH, FIXTURES, "--iterations", "100", "--format", "csv", "wide14.csv")
        at_least = float(summary.decode().splitlines()[2].split(",")[6])
        self.assertLess(at_least, 0)  # the dialogue's 1 - P(< M) for L = 2
        self.assertEqual(row[5:7], ["0", "0"])  # N(=>M) and the p-value
        self.assertEqual(float(row[7]), at_least)
        self.element("#every-digit").click()
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#kadris-summary tbody tr")[1]
                         .find_elements(By.TAG_NAME, "td")[7].text, f"{at_least:.6g}")

    def test_a_listing_cut_short_says_so_and_still_matches(self):
        self.open_page()
        self.give_file(FIXTURES / "hierarchy16.csv")
        self.set_field(self.element("#kadris-max-paths"), 8178)
        self.run_kadris(50)
        self.assertIn("The listing stops at 8,178 of 65,519 paths", self.element("#kadris-paths-count").text)
        _, _, err = batch_output(KADRIS_BATCH, FIXTURES, "--iterations", "50", "--max-paths", "8178",
                                 "hierarchy16.csv")
        self.assertEqual(self.element("#kadris-notice").text, err.strip().removeprefix("kadris-batch: "))
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#kadris-paths li")), 200)
        self.element("#kadris-paths-more").click()
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#kadris-paths li")), 400)
        self.assert_same_as_batch(self.kadris_downloads(),
                                  batch_files(KADRIS_BATCH, FIXTURES, "--iterations", "50", "--max-paths", "8178",
                                              "hierarchy16.csv"))

    def test_a_broken_file_shows_the_readers_message_with_line_and_column(self):
        status, _, err = batch_output(KADRIS_BATCH, FIXTURES, "--iterations", "10", "broken.csv")
        self.assertEqual(status, 2)
        expected = err.strip().removeprefix("kadris-batch: ")
        self.assertIn("broken.csv:4:31:", expected)
        self.open_page()
        self.give_file(FIXTURES / "broken.csv")
        message = self.element("#matrix-message")
        self.assertTrue(message.is_displayed())
        self.assertEqual(message.text, expected)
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
                status, _, err = batch_output(KADRIS_BATCH, EXAMPLES, option, value, "meadow.csv")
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
        _, _, err = batch_output(KADRIS_BATCH, folder, "--iterations", "10", "plot_contests.csv")
        self.open_page()
        self.give_file(folder / "plot_contests.csv")
        self.assertEqual(self.element("#matrix-message").text, err.strip().removeprefix("kadris-batch: "))
        Select(self.element("#observations")).select_by_value("edges")
        self.wait_for(lambda: "plot_contests.csv (4 species)" in self.element("#matrix-source").text)
        self.assertFalse(self.element("#matrix-message").is_displayed())

    def test_ones_on_the_diagonal_are_announced_as_the_batch_command_warns(self):
        status, _, err = batch_output(KADRIS_BATCH, FIXTURES, "--iterations", "50", "diagonal.txt")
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
        _, batch_json, _ = batch_output(KADRIS_BATCH, EXAMPLES, "--iterations", "500", "--format", "json",
                                        "meadow.csv")
        self.assertEqual(without_threads(page["json"]), without_threads(batch_json))

    def test_the_grid_toggles_pastes_and_renames(self):
        self.open_page()
        self.set_field(self.element("#grid-species"), 3)
        self.element("#grid-new").click()
        cells = self.driver.find_elements(By.CSS_SELECTOR, "#grid button.cell")
        self.assertEqual(len(cells), 9)
        cells[1].click()  # (1, 2)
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
        self.run_button("Run veltor").click()
        self.wait_for(lambda: self.element("#veltor-status").text.startswith("Done"))
        links = self.downloads_of("veltor")
        page = {}
        for text, a in links.items():
            key = "json" if "JSON" in text else "csv" if "CSV" in text else "svg" if "SVG" in text else "text"
            page[key] = self.download(a)
        self.assert_same_as_batch(page, batch_files(VELTOR_BATCH, FIXTURES, "--species", "6", "--iterations",
                                                    "900", "--theta", ".333", "--title", "Loops of six"))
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
        _, batch_json, _ = batch_output(KADRIS_BATCH, EXAMPLES, "--iterations", "300", "--format", "json",
                                        "meadow.csv")
        self.assertEqual(without_threads(self.download(json_link)), without_threads(batch_json))

    def test_the_footer_gives_the_mit_licence_and_every_librarys_notice(self):
        self.open_page()
        footer = self.element("footer")
        self.assertIn("MIT licence", footer.text)
        links = {a.text: a.get_attribute("href") for a in footer.find_elements(By.CSS_SELECTOR, "a")}
        self.assertEqual(set(links), {"MIT licence", "CLI11", "JSON for Modern C++", "fmt", "Boost", "Random123"})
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

    def test_budgets_size(self):
        site = sorted(p for p in SITE.rglob("*") if p.is_file())
        page = [p for p in site if p.parent == SITE and p.name != "analysis-worker.js"]
        for variant, files in [("one thread", page + [SITE / "analysis-worker.js"]),
                               ("threads", page + [p for p in site if p.parent.name == "threads"])]:
            total = sum(p.stat().st_size for p in files)
            compressed = sum(len(gzip.compress(p.read_bytes(), 9)) for p in files)
            print(f"\npage with its module, {variant}: {total} bytes, {compressed} bytes compressed (gzip -9)",
                  file=sys.stderr)
            self.assertLess(total, 1_500_000)
            self.assertLess(compressed, 500_000)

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
