#!/usr/bin/env python3
"""The studio console in a real browser.

Starts brimo-devserver on a free port, plays a seeded bot session against it, opens the
console in headless Chromium and checks what a developer relies on: the players' balances are
the server's, a player's timeline lists the session's requests in the order the server served
them, a fault armed from the page fails the game's next request of that path, and texts a
client sent (a device id, a package, an event name, an error) show as text, never as markup.
A screenshot of each view is left in --shots.

Exit status: 0 passed, 1 failed, 77 skipped (no Chromium on this machine).
"""

import argparse
import base64
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
import urllib.request

SKIPPED = 77
WAIT_S = 90

# Client texts that would run or draw something if the page wrote them as markup.
SCRIPT_DEVICE = '<img src=x onerror="window.__brimoInjected=1">'
SCRIPT_PACKAGE = '<script>window.__brimoInjected=2</script>'
SCRIPT_VERSION = '<svg onload="window.__brimoInjected=3"></svg>'
SCRIPT_EVENT = '<img src=x onerror="window.__brimoInjected=4">'
SCRIPT_ERROR = '</pre><script>window.__brimoInjected=5</script>'
SCRIPT_TRACKER_DEVICE = 'script-tracker-device-01'
PAYOUT = {'realName': '李四', 'aliPayAccount': 'lisi@example.com', 'phoneNumber': '13900001111'}

# The bot reaches the withdrawal limit with its first packet, so its session withdraws too.
ECONOMY = {'cashLimit': 1, 'firstPacketMinCents': 100, 'firstPacketMaxCents': 120}


class Failed(Exception):
    pass


def masked_identifier(text):
    """The server's mask of a device id: first 2 and last 2 characters from 8 on."""
    if len(text) < 8:
        return '*' * len(text)
    return text[:2] + '*' * (len(text) - 4) + text[-2:]


def wait_for(what, probe, show=None, timeout=WAIT_S):
    """Polls `probe` until it answers something true and answers that; fails naming `what`
    and what `show` answers then."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            got = probe()
        except Exception as e:  # the page may be between two paints
            got, error = None, f'{type(e).__name__}: {e}'
        else:
            error = None
        if got:
            return got
        if time.monotonic() > deadline:
            detail = error
            if show:
                try:
                    detail = show()
                except Exception as e:
                    detail = f'{type(e).__name__}: {e}'
            raise Failed(f'{what}: still not so after {timeout} s ({detail!r})')
        time.sleep(0.1)


class Server:
    def __init__(self, program, work):
        (work / 'economy.json').write_text(json.dumps(ECONOMY))
        self.log_path = work / 'devserver.log'
        self.log = open(self.log_path, 'w')
        self.proc = subprocess.Popen(
            [program, '--port', '0', '--db', str(work / 'devserver.db'), '--seed', '11',
             '--client-clock', '--economy', str(work / 'economy.json')],
            stdout=subprocess.PIPE, stderr=self.log, text=True)
        self.port = None
        for line in self.proc.stdout:
            m = re.match(r'\s+port (\d+)', line)
            if m:
                self.port = int(m.group(1))
                break
        if not self.port:
            raise Failed('brimo-devserver did not start: ' + self.log_path.read_text())
        self.base = f'http://127.0.0.1:{self.port}'
        self.opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()
        self.log.close()

    def request(self, path, body=None, headers=None):
        data = body if isinstance(body, bytes) or body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, headers=headers or {})
        with self.opener.open(req, timeout=30) as res:
            return res.read().decode('utf-8')

    def admin(self, path):
        return json.loads(self.request(path))

    def reward(self, path, device, package, body):
        text = self.request('/api/' + path, body, {'deviceudid': device, 'gamePackage': package,
                                                   'Content-Type': 'application/json'})
        return json.loads(text) if text.startswith('{') else text

    def served(self):
        """(path, status, player) of every reward request in the server's log, in order."""
        out = []
        for line in self.log_path.read_text().splitlines():
            m = re.match(r'POST (/api/\S+) (\d+) player=(\S+)$', line)
            if m:
                out.append((m.group(1), int(m.group(2)), m.group(3)))
        return out


def play(game, server, data, minutes):
    """One seeded bot session on the data directory `data`; answers its session line."""
    base = server.base
    env = dict(os.environ, SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy')
    run = subprocess.run(
        [game, '--headless', '--bot', '7', '--minutes', str(minutes), '--data-dir', str(data),
         '--lang', 'cn', '--notifications', 'journal', '--server-url', base + '/api',
         '--config-url', base + '/config/cn/GameConfig.json?v={0}&t={1}',
         '--event-url', base, '--error-url', base],
        capture_output=True, text=True, env=env, timeout=600)
    lines = [l for l in run.stdout.splitlines() if l.startswith('{')]
    if run.returncode != 0 or not lines:
        raise Failed(f'the bot session failed ({run.returncode}): {run.stderr[-2000:]}')
    return json.loads(lines[-1])


def browser(chromium, driver_path, profile):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for arg in ('--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-proxy-server', '--window-size=1360,900', '--hide-scrollbars',
                f'--user-data-dir={profile}'):
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')  # Chromium refuses to run as root otherwise
    return webdriver.Chrome(service=Service(executable_path=driver_path), options=options)


class Console:
    """The page, driven as a developer would: links, clicks and the fault form."""

    def __init__(self, driver, server, shots):
        from selenium.webdriver.common.by import By
        self.by = By
        self.driver = driver
        self.server = server
        self.shots = shots

    def all(self, css):
        return self.driver.find_elements(self.by.CSS_SELECTOR, css)

    def one(self, css):
        return self.driver.find_element(self.by.CSS_SELECTOR, css)

    def open(self, fragment):
        self.driver.get(f'{self.server.base}/admin/#{fragment}')

    def nav(self, view):
        self.one(f'#nav a[data-view="{view}"]').click()
        wait_for(f'the {view} view', lambda: self.one(f'#nav a.on').get_attribute('data-view') == view)

    def shot(self, name):
        # The whole page, not only the window, so that a long timeline shows in full.
        size = self.driver.execute_cdp_cmd('Page.getLayoutMetrics', {})['cssContentSize']
        png = self.driver.execute_cdp_cmd('Page.captureScreenshot', {
            'format': 'png', 'captureBeyondViewport': True,
            'clip': {'x': 0, 'y': 0, 'width': size['width'], 'height': min(size['height'], 4000),
                     'scale': 1}})
        path = self.shots / f'{name}.png'
        path.write_bytes(base64.b64decode(png['data']))
        print(f'  screenshot {path}')

    def cell(self, player, col):
        return self.one(f'#players tr[data-player="{player}"] td[data-col="{col}"]').text

    def timeline_rewards(self):
        return [(e.get_attribute('data-path'), int(e.get_attribute('data-status')))
                for e in self.all('#timeline li.entry[data-kind="reward"]')]

    def injected(self):
        return self.driver.execute_script(
            'return window.__brimoInjected !== undefined || '
            'document.querySelectorAll("#main img, #main script, #main svg").length > 0')


def expected_reports(server, player_id):
    """The reports the timeline of `player_id` shows, oldest first: its own, and those of the
    tracker devices its own reports name that carry no player."""
    reports = list(reversed(server.admin('/admin/events?limit=1000')))
    pid = str(player_id)
    devices = {r['device'] for r in reports if r['playerId'] == pid and r['device']}
    return [(r['kind'], r['name']) for r in reports
            if r['playerId'] == pid or (r['playerId'] == '' and r['device'] in devices)]


def run(args, chromium, driver_path):
    work = args.work
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    args.shots.mkdir(parents=True, exist_ok=True)
    server = Server(args.devserver, work)
    try:
        print(f'brimo-devserver on {server.base}')
        session = play(args.game, server, work / 'game', 2)
        print(f'bot session: {session["packets_opened"]} packets, {session["money_cents"]} cents, '
              f'{session["withdrawals"]["money"]} withdrawals')
        rows = server.admin('/admin/players')
        if len(rows) != 1:
            raise Failed(f'expected the bot as the only player, got {rows}')
        bot = rows[0]

        # A second player whose every client text is markup, with a refused withdrawal.
        login = server.reward('login/v2', SCRIPT_DEVICE, SCRIPT_PACKAGE,
                              {'userID': 0, 'appversion': SCRIPT_VERSION, 'channelId': 'x'})
        script_id = login['id']
        server.request('/report/event', {
            'eventName': SCRIPT_EVENT, 'playerId': str(script_id),
            'deviceUDID': SCRIPT_TRACKER_DEVICE, 'extendParams': {'<b>key</b>': SCRIPT_EVENT}},
            {'Content-Type': 'application/json'})
        error = f'ErrorCondition:{SCRIPT_ERROR}\nUDID:{SCRIPT_TRACKER_DEVICE}\n'
        server.request('/MusicError', error.encode() + b'\0\0\0\0')
        refused = server.reward('cash/trigger/v2', SCRIPT_DEVICE, SCRIPT_PACKAGE,
                                dict(PAYOUT, userID=script_id, cashNum=1))
        if refused.get('isCash') is not False:
            raise Failed(f'the withdrawal without money was not refused: {refused}')

        # The browser quits before its profile is removed; a file it leaves behind is no failure.
        with tempfile.TemporaryDirectory(prefix='brimo-console-chromium-',
                                         ignore_cleanup_errors=True) as profile:
            driver = browser(chromium, driver_path, profile)
            try:
                page = Console(driver, server, args.shots)

                # Players: the bot's row shows the server's balances and counters.
                page.open('players')
                pid = bot['id']
                want = {
                    'cents': f'{bot["cents"] / 100:.2f}',
                    'gold': f'{bot["gold"]:,}',
                    'packets': f'{bot["packetsOpened"] + (1 if bot["hasRedPacket"] else 0)} / '
                               f'{bot["packetsOpened"]}',
                    'device': masked_identifier(bot['device']),
                }
                row = lambda: {k: page.cell(pid, k) for k in want}
                wait_for('the bot\'s row shows the server\'s balances', lambda: row() == want,
                         lambda: (row(), want))
                print(f'players: row {pid} shows {want}')
                page.shot('players')

                # Its timeline: the session's reward requests in the order the server served them,
                # and the tracker's reports.
                page.one(f'#players tr[data-player="{pid}"]').click()
                served = lambda: [(p, s) for p, s, who in server.served() if who == str(pid)]
                wait_for('the timeline lists the session\'s requests in order',
                         lambda: served() and page.timeline_rewards() == served(),
                         lambda: (page.timeline_rewards(), served()))
                # A report the game sent as it quit may still be on its way; both sides are read again.
                shown = lambda: [(e.get_attribute('data-kind'), e.find_element(page.by.CSS_SELECTOR, '.what').text)
                                 for e in page.all('#timeline li.entry') if e.get_attribute('data-kind') != 'reward']
                wait_for('the timeline lists the tracker\'s reports',
                         lambda: shown() == expected_reports(server, pid),
                         lambda: (shown(), expected_reports(server, pid)))
                reports = expected_reports(server, pid)
                print(f'timeline: {len(served())} reward requests, {len(reports)} reports, in order')
                page.shot('player-timeline')
                page.one('.chip[data-filter="event"]').click()
                wait_for('the kind filter shows events only', lambda: (
                    {e.get_attribute('data-kind') for e in page.all('#timeline li.entry')} ==
                    ({'event'} if any(k == 'event' for k, _ in reports) else set())))
                page.one('.chip[data-filter="all"]').click()

                # Faults: arm one from the page; the game's next request of that path fails.
                page.nav('faults')
                from selenium.webdriver.support.ui import Select
                wait_for('the fault form lists the paths', lambda: len(page.all('#fault-path option')) > 1)
                Select(page.one('#fault-path')).select_by_value('/api/look/ad/v2')
                Select(page.one('#fault-kind')).select_by_value('http500')
                page.one('#fault-count').clear()
                page.one('#fault-count').send_keys('1')
                page.one('#fault-arm').click()
                wait_for('the fault is listed as armed', lambda: page.all(
                    '#faults tr[data-path="/api/look/ad/v2"][data-state="armed"]'))
                armed = server.admin('/admin/faults')
                if armed != [{'path': '/api/look/ad/v2', 'kind': 'http500', 'count': 1, 'delay_ms': 1000}]:
                    raise Failed(f'the server did not arm the fault set from the page: {armed}')
                page.shot('faults-armed')

                before = len(server.served())
                play(args.game, server, work / 'game', 1)
                asks = lambda: [s for p, s, _ in server.served()[before:] if p == '/api/look/ad/v2']
                wait_for('the second session asked for a packet', asks, lambda: server.served()[before:])
                if asks()[0] != 500:
                    raise Failed(f'the next /api/look/ad/v2 after the fault was answered {asks()[0]}')
                wait_for('the fault shows it fired once and is used up', lambda: page.all(
                    '#faults tr[data-path="/api/look/ad/v2"][data-state="used up"] td[data-col="fired"]')
                    and page.one('#faults tr[data-path="/api/look/ad/v2"][data-state="used up"] '
                                 'td[data-col="fired"]').text == '1')
                print('faults: armed from the page, the next /api/look/ad/v2 got HTTP 500')
                page.shot('faults')
                page.open(f'player/{pid}')
                wait_for('the timeline shows the failed request with its fault', lambda: [
                    e for e in page.all('#timeline li.entry[data-path="/api/look/ad/v2"][data-status="500"]')
                    if 'fault http500' in e.text])

                # Client texts show as text.
                page.open('players')
                wait_for('the script player\'s row', lambda: page.all(f'#players tr[data-player="{script_id}"]'))
                texts = {'device': masked_identifier(SCRIPT_DEVICE), 'gamePackage': SCRIPT_PACKAGE,
                         'appVersion': SCRIPT_VERSION}
                got = {k: page.cell(script_id, k) for k in texts}
                if got != texts:
                    raise Failed(f'client texts in the players row: {got}, expected {texts}')
                page.one(f'#players tr[data-player="{script_id}"]').click()
                wait_for('the script player\'s event and error', lambda: len(page.all(
                    '#timeline li.entry[data-kind="event"], #timeline li.entry[data-kind="error"]')) == 2)
                event = page.one('#timeline li.entry[data-kind="event"]')
                error = page.one('#timeline li.entry[data-kind="error"]')
                error.find_element(page.by.CSS_SELECTOR, 'summary').click()
                if event.find_element(page.by.CSS_SELECTOR, '.what').text != SCRIPT_EVENT:
                    raise Failed(f'the event name shows as {event.text!r}')
                if '<b>key</b>=' + SCRIPT_EVENT not in event.text:
                    raise Failed(f'the event parameters show as {event.text!r}')
                if error.find_element(page.by.CSS_SELECTOR, '.what').text != SCRIPT_ERROR or \
                        SCRIPT_ERROR not in error.find_element(page.by.CSS_SELECTOR, 'pre').text:
                    raise Failed(f'the error report shows as {error.text!r}')
                if page.injected():
                    raise Failed('a client text was taken for markup')
                print('client texts: shown as text, nothing injected')
                page.shot('player-script-texts')

                # Withdrawals: the bot's order and the refused request, payout details masked.
                page.nav('withdrawals')
                orders = server.admin('/admin/withdrawals')
                wait_for('every order and the refused request are listed', lambda: (
                    len(page.all('#withdrawals tr[data-state="accepted"]')) == len(orders) and
                    len(page.all('#withdrawals tr[data-state="refused"]')) >= 1))
                table = page.one('#withdrawals').text
                for order in orders:
                    if order['realName'] not in table or order['phoneNumber'] not in table:
                        raise Failed(f'order {order["uuid"]} is not shown masked: {table}')
                if '余额不足' not in table:
                    raise Failed(f'the refusal\'s reason is not shown: {table}')
                leaked = [v for v in PAYOUT.values() if v in driver.page_source]
                if leaked:
                    raise Failed(f'payout details shown in the clear: {leaked}')
                print(f'withdrawals: {len(orders)} orders and the refused request, masked')
                page.shot('withdrawals')

                # Economy: the file's settings in force; the counters agree with the server's log.
                page.nav('economy')
                logins = sum(1 for p, _, _ in server.served() if p == '/api/login/v2')
                wait_for('the economy and the counters', lambda: (
                    page.one('#economy dd[data-key="cashLimit"]').text == '1' and
                    page.one('#routes tr[data-route="/api/login/v2"] td[data-col="requests"]').text ==
                    str(logins)))
                print(f'economy: cashLimit 1 in force, {logins} logins counted')
                page.shot('economy')
                if page.injected():
                    raise Failed('a client text was taken for markup')
            finally:
                driver.quit()
    finally:
        server.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--devserver', required=True)
    parser.add_argument('--game', required=True)
    parser.add_argument('--work', required=True, type=lambda p: __import__('pathlib').Path(p))
    parser.add_argument('--shots', required=True, type=lambda p: __import__('pathlib').Path(p))
    args = parser.parse_args()
    # A stopped run still quits the browser and the server it started (the finally blocks).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))

    chromium = shutil.which('chromium') or shutil.which('chromium-browser')
    if not chromium:
        print('skipped: Chromium is not installed (bash scripts/install-deps.sh --test)')
        return SKIPPED
    driver_path = shutil.which('chromedriver')
    try:
        import selenium  # noqa: F401
    except ImportError:
        driver_path = None
    if not driver_path:
        print('FAILED: Chromium is here but chromedriver or python3-selenium is not '
              '(bash scripts/install-deps.sh --test)')
        return 1
    try:
        run(args, chromium, driver_path)
    except Failed as e:
        print(f'FAILED: {e}')
        return 1
    except Exception:
        traceback.print_exc()
        return 1
    print('passed')
    return 0


if __name__ == '__main__':
    sys.exit(main())
