// The studio console of brimo-devserver. Polls the view on screen once a second, over the
// page's one kept-alive connection. Every text a client sent reaches the page inside JSON and
// is written with text nodes only: nothing here parses markup.
'use strict';

(() => {
  const POLL_MS = 1000;
  const FETCH_TIMEOUT_MS = 10000;
  const main = document.getElementById('main');
  const live = document.getElementById('live');
  const liveText = document.getElementById('live-text');
  const pauseButton = document.getElementById('pause');

  const state = {
    view: null,
    playerId: null,
    paused: false,
    timer: 0,
    abort: null,
    generation: 0,
    sort: { key: 'lastSeenMs', dir: -1 },
    search: '',
    filter: 'all',
    painted: '',
  };

  // --- building blocks -------------------------------------------------------------------

  function el(tag, props, ...children) {
    const node = document.createElement(tag);
    for (const [key, value] of Object.entries(props || {})) {
      if (value === undefined || value === null || value === false) continue;
      if (key === 'class') node.className = value;
      else if (key === 'text') node.textContent = String(value);
      else if (key === 'data') Object.assign(node.dataset, value);
      else if (key.startsWith('on')) node.addEventListener(key.slice(2), value);
      else node.setAttribute(key, value === true ? '' : String(value));
    }
    for (const child of children.flat(Infinity)) {
      if (child === undefined || child === null || child === false) continue;
      node.append(child instanceof Node ? child : document.createTextNode(String(child)));
    }
    return node;
  }

  const pad = (n, w = 2) => String(n).padStart(w, '0');

  function time(ms, withMs) {
    if (!ms) return '—';
    const d = new Date(ms);
    const day = `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
    const clock = `${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())}`;
    return `${day} ${clock}${withMs ? '.' + pad(d.getMilliseconds(), 3) : ''}`;
  }

  const money = (cents) => (cents / 100).toFixed(2);
  const yuan = (value) => Number(value).toFixed(2);
  const count = (n) => Number(n).toLocaleString('en-US');

  function statusPill(status) {
    const cls = status >= 500 ? 'pill s5' : status >= 400 ? 'pill s4' : 'pill';
    return el('span', { class: cls, text: status });
  }

  function statePill(name) {
    const cls = { armed: 'armed', 'used up': 'used', replaced: 'off', 'switched off': 'off',
                  accepted: 'accepted', refused: 'refused' }[name] || 'off';
    return el('span', { class: `pill state-${cls}`, text: name });
  }

  function valueText(v) {
    if (v === null || v === undefined) return 'null';
    if (typeof v === 'string') return v;
    return JSON.stringify(v);
  }

  // A row of key=value chips for an object of fields.
  function fields(obj) {
    return Object.entries(obj || {}).map(([k, v]) =>
      el('span', { class: 'p' }, el('b', { text: k + '=' }), valueText(v)));
  }

  function card(title, ...children) {
    return el('section', { class: 'card' }, title ? el('h2', { text: title }) : null, children);
  }

  function emptyRow(columns, text) {
    return el('tr', null, el('td', { class: 'empty', colspan: columns, text }));
  }

  // --- polling ---------------------------------------------------------------------------

  function setLive(kind, text) {
    live.dataset.state = kind;
    liveText.textContent = text;
  }

  async function getJson(path, signal) {
    // A request that never comes back must not stop the polling: it is given up on.
    const res = await fetch(path, {
      cache: 'no-store', headers: { Accept: 'application/json' },
      signal: AbortSignal.any([signal, AbortSignal.timeout(FETCH_TIMEOUT_MS)]),
    });
    if (!res.ok) {
      const err = new Error((await res.text()).trim() || `HTTP ${res.status}`);
      err.status = res.status;
      throw err;
    }
    return res.json();
  }

  function schedule(delay) {
    clearTimeout(state.timer);
    state.timer = setTimeout(tick, delay);
  }

  async function tick() {
    const view = views[state.view];
    if (!view) return;
    if (state.paused) return;
    if (document.hidden) return schedule(POLL_MS);
    const generation = state.generation;
    state.abort = new AbortController();
    try {
      const data = await getJson(view.source(), state.abort.signal);
      if (generation !== state.generation) return;
      view.paint(data);
      setLive('live', `live · ${time(Date.now()).slice(11)}`);
    } catch (err) {
      if (generation !== state.generation) return;  // left for another view
      if (err.status === 404 && view.missing) view.missing();
      else setLive('down', `server unreachable (${err.message})`);
    }
    if (generation === state.generation) schedule(POLL_MS);
  }

  function refresh() {
    if (state.abort) state.abort.abort();
    state.generation++;
    clearTimeout(state.timer);
    tick();
  }

  // --- players ---------------------------------------------------------------------------

  const playerColumns = [
    { key: 'id', title: 'Player', num: true },
    { key: 'device', title: 'Device', mono: true },
    { key: 'gamePackage', title: 'Package' },
    { key: 'appVersion', title: 'Version' },
    { key: 'cents', title: 'Money', num: true },
    { key: 'gold', title: 'Gold', num: true },
    { key: 'packets', title: 'Packets granted / opened', num: true },
    { key: 'withdrawals', title: 'Withdrawals money · gold', num: true },
    { key: 'lastSeenMs', title: 'Last seen' },
  ];

  function playerCell(p, key) {
    switch (key) {
      case 'cents': return money(p.cents);
      case 'gold': return count(p.gold);
      case 'packets': return `${p.packetsGranted} / ${p.packetsOpened}`;
      case 'withdrawals': return `${p.moneyWithdrawals} · ${p.goldWithdrawals}`;
      case 'lastSeenMs': return time(p.lastSeenMs);
      default: return p[key];
    }
  }

  function sortValue(p, key) {
    if (key === 'withdrawals') return p.moneyWithdrawals + p.goldWithdrawals;
    if (key === 'packets') return p.packetsGranted;
    return p[key];
  }

  const players = {
    source: () => 'console/players',
    enter() {
      const search = el('input', {
        type: 'search', placeholder: 'Filter by id, device or package', value: state.search,
        oninput: (e) => { state.search = e.target.value; players.paint(players.last); },
      });
      const head = el('tr', null, playerColumns.map((c) => el('th', {
        class: `sort${c.num ? ' num' : ''}`, data: { key: c.key }, text: c.title,
        onclick: () => {
          state.sort = { key: c.key, dir: state.sort.key === c.key ? -state.sort.dir : (c.num ? -1 : 1) };
          players.paint(players.last);
        },
      })));
      this.summary = el('span', { class: 'note' });
      this.body = el('tbody');
      this.head = head;
      this.painted = '';
      main.replaceChildren(
        el('div', { class: 'head' }, el('h1', { text: 'Players' }), this.summary,
          el('div', { class: 'tools' }, search)),
        el('section', { class: 'card flush' }, el('table', { id: 'players' }, el('thead', null, head), this.body)));
    },
    paint(data) {
      if (!data) return;
      this.last = data;
      // Unchanged rows are left alone, so that a focused row keeps its focus.
      const painted = JSON.stringify([data, state.sort, state.search]);
      if (painted === this.painted) return;
      this.painted = painted;
      for (const th of this.head.children)
        th.dataset.dir = th.dataset.key === state.sort.key ? String(state.sort.dir) : '';
      const needle = state.search.trim().toLowerCase();
      const rows = data.players.filter((p) => !needle ||
        [String(p.id), p.device, p.gamePackage].some((t) => String(t).toLowerCase().includes(needle)));
      const { key, dir } = state.sort;
      rows.sort((a, b) => {
        const x = sortValue(a, key), y = sortValue(b, key);
        return (x < y ? -1 : x > y ? 1 : 0) * dir || b.id - a.id;
      });
      this.summary.textContent = data.total > data.players.length
        ? `${count(data.total)} players, the ${count(data.players.length)} newest shown`
        : `${count(data.total)} player${data.total === 1 ? '' : 's'}`;
      this.body.replaceChildren(...(rows.length ? rows.map((p) => el('tr', {
        class: 'link', tabindex: 0, data: { player: p.id },
        onclick: () => { location.hash = `#player/${p.id}`; },
        onkeydown: (e) => { if (e.key === 'Enter') location.hash = `#player/${p.id}`; },
      }, playerColumns.map((c) => el('td', {
        class: c.num ? 'num' : c.mono ? 'mono' : c.key === 'lastSeenMs' ? 'mono dim nowrap' : 'text',
        data: { col: c.key },
      }, c.mono ? el('span', { class: 'clip', title: p[c.key], text: playerCell(p, c.key) })
        : playerCell(p, c.key))))) : [emptyRow(playerColumns.length, data.total ? 'No player matches the filter.'
        : 'No player yet: play the game against this server and it appears here.')]));
    },
  };

  // --- one player ------------------------------------------------------------------------

  const kinds = [
    { key: 'all', title: 'All' },
    { key: 'reward', title: 'Reward requests' },
    { key: 'event', title: 'Events' },
    { key: 'login', title: 'Logins' },
    { key: 'error', title: 'Errors' },
  ];

  function describeAnswer(answered) {
    if (answered && typeof answered === 'object') return fields(answered);
    if (answered === '') return [el('span', { class: 'raw', text: '(empty body)' })];
    return [el('span', { class: 'raw', text: answered })];
  }

  function lines(text) {
    const n = text.replace(/\n$/, '').split('\n').length;
    return n === 1 ? '1 line' : `${n} lines`;
  }

  function day(ms) {
    return time(ms).slice(0, 10);
  }

  function entryRow(e) {
    const failed = e.kind === 'error' || (e.kind === 'reward' && (e.status >= 400 || e.fault));
    const row = el('li', { class: `entry${failed ? ' failed' : ''}`, data: { kind: e.kind } });
    const what = e.kind === 'reward' ? e.path : e.name;
    let detail;
    if (e.kind === 'reward') {
      detail = el('div', { class: 'kv' }, e.fault ? el('span', { class: 'badge fault', text: `fault ${e.fault}` }) : null,
        fields(e.asked), el('span', { class: 'arrow', text: '→' }), describeAnswer(e.answered));
      row.dataset.path = e.path;
      row.dataset.status = e.status;
    } else if (e.text !== undefined) {
      detail = el('details', { class: 'text' }, el('summary', { text: lines(e.text) }),
        el('pre', { text: e.text }));
    } else {
      detail = el('div', { class: 'kv' }, fields(e.params));
    }
    row.append(
      el('span', { class: 'mono dim', title: time(e.atMs, true), text: time(e.atMs, true).slice(11) }),
      el('span', null, el('span', { class: `badge ${e.kind}`, text: e.kind })),
      el('span', { class: 'what', text: what || '—' }),
      el('span', null, e.kind === 'reward' ? statusPill(e.status) : null),
      el('span', { class: 'lat', text: e.kind === 'reward' ? `${e.latencyMs.toFixed(1)} ms` : '' }),
      detail);
    return row;
  }

  function stat(k, v) {
    return el('div', { class: 'stat' }, el('div', { class: 'k', text: k }),
      el('div', { class: 'v', data: { stat: k }, text: v }));
  }

  function fact(k, v) {
    return el('span', { class: 'fact' }, el('b', { text: k }), el('span', { class: 'mono clip', title: v, text: v }));
  }

  const player = {
    source: () => `console/players/${state.playerId}`,
    enter() {
      this.title = el('h1', { text: `Player ${state.playerId}` });
      this.stats = el('div', { class: 'stats' });
      this.facts = el('div', { class: 'facts' });
      this.chips = el('div', { class: 'chips' });
      this.list = el('ol', { class: 'timeline', id: 'timeline' });
      this.note = el('span', { class: 'note' });
      state.painted = '';
      main.replaceChildren(
        el('div', { class: 'head' }, el('a', { class: 'back', href: '#players', text: '← Players' }), this.title, this.note),
        this.facts,
        this.stats,
        el('section', { class: 'card flush' },
          el('div', { class: 'head inset' },
            el('h2', { text: 'Timeline' }), el('div', { class: 'tools' }, this.chips)),
          this.list));
      this.seen = false;
    },
    missing() {
      this.stats.replaceChildren();
      this.facts.replaceChildren();
      this.list.replaceChildren(el('li', { class: 'empty', text: `No player ${state.playerId} on this server.` }));
    },
    paint(data) {
      const p = data.player;
      this.note.textContent = `${p.gamePackage} · version ${p.appVersion || '—'} · channel ${p.channel || '—'}`;
      this.facts.replaceChildren(
        fact('device', p.device), fact('first seen', time(p.createdMs)), fact('last seen', time(p.lastSeenMs)));
      this.stats.replaceChildren(
        stat('Money', money(p.cents)), stat('Gold', count(p.gold)),
        stat('Packets granted', count(p.packetsGranted)), stat('Packets opened', count(p.packetsOpened)),
        stat('Holds a packet', p.holdsPacket ? 'yes' : 'no'),
        stat('Money withdrawals', count(p.moneyWithdrawals)), stat('Gold withdrawals', count(p.goldWithdrawals)),
        stat('Bubbles left today', count(p.bubblesLeft)));
      const painted = JSON.stringify(data.timeline) + state.filter;
      if (painted === state.painted) return;
      state.painted = painted;
      const tally = { all: data.timeline.length };
      for (const e of data.timeline) tally[e.kind] = (tally[e.kind] || 0) + 1;
      this.chips.replaceChildren(...kinds.map((k) => el('button', {
        type: 'button', class: `chip${state.filter === k.key ? ' on' : ''}`, data: { filter: k.key },
        onclick: () => { state.filter = k.key; state.painted = ''; this.paint(data); },
      }, k.title, el('span', { class: 'n', text: tally[k.key] || 0 }))));
      const shown = data.timeline.filter((e) => state.filter === 'all' || e.kind === state.filter);
      const atEnd = window.innerHeight + window.scrollY >= document.body.scrollHeight - 40;
      // A separator for each new day, and where a client's own clock went back (a new
      // simulated session starts at the same epoch as the one before).
      const items = [];
      let lastDay = '';
      let lastMs = -Infinity;
      for (const e of shown) {
        if (day(e.atMs) !== lastDay || e.atMs < lastMs) {
          const back = e.atMs < lastMs;
          lastDay = day(e.atMs);
          items.push(el('li', { class: 'day', text: back ? `${lastDay} · the client's clock went back` : lastDay }));
        }
        lastMs = e.atMs;
        items.push(entryRow(e));
      }
      this.list.replaceChildren(...(items.length ? items
        : [el('li', { class: 'empty', text: 'Nothing of this kind yet.' })]));
      if (atEnd && this.seen) window.scrollTo(0, document.body.scrollHeight);
      this.seen = true;
    },
  };

  // --- withdrawals -----------------------------------------------------------------------

  const withdrawals = {
    source: () => 'console/withdrawals',
    enter() {
      this.body = el('tbody');
      main.replaceChildren(
        el('div', { class: 'head' }, el('h1', { text: 'Withdrawals' }),
          el('span', { class: 'note', text: 'Orders the server accepted, and the requests it refused. Payout details are stored masked only.' })),
        el('section', { class: 'card flush' }, el('table', { id: 'withdrawals' },
          el('thead', null, el('tr', null, ['Time', 'Player', 'Kind', 'Amount', 'Name', 'Account', 'Phone', 'State', 'Order or reason']
            .map((t, i) => el('th', { class: i === 3 ? 'num' : null, text: t })))),
          this.body)));
    },
    paint(data) {
      const rows = data.withdrawals;
      this.body.replaceChildren(...(rows.length ? rows.map((w) => el('tr', { data: { state: w.state } },
        el('td', { class: 'mono dim', text: time(w.atMs) }),
        el('td', null, w.playerId ? el('a', { class: 'back', href: `#player/${w.playerId}`, text: w.playerId }) : '—'),
        el('td', { text: w.kind }),
        el('td', { class: 'num', text: w.kind === 'money' ? (w.money !== undefined ? yuan(w.money) : '—') : count(w.gold) }),
        el('td', { text: w.realName ?? '' }),
        el('td', { class: 'mono', text: w.account ?? '' }),
        el('td', { class: 'mono', text: w.phoneNumber ?? '' }),
        el('td', null, statePill(w.state), w.fault ? [' ', el('span', { class: 'badge fault', text: `fault ${w.fault}` })] : null),
        el('td', { class: w.uuid ? 'mono dim wrap' : 'wrap', text: w.uuid || w.reason || '' }))) :
        [emptyRow(9, 'No withdrawal yet.')]));
    },
  };

  // --- faults ----------------------------------------------------------------------------

  const faults = {
    source: () => 'console/faults',
    enter() {
      this.path = el('select', { name: 'path', id: 'fault-path' });
      this.other = el('input', { type: 'text', name: 'other', placeholder: '/api/...', hidden: true });
      this.kind = el('select', { name: 'kind', id: 'fault-kind' });
      this.count = el('input', { type: 'number', name: 'count', id: 'fault-count', min: 0, max: 1000000, value: 1 });
      this.delay = el('input', { type: 'number', name: 'delay', id: 'fault-delay', min: 0, max: 60000, value: 1000 });
      this.delayLabel = el('label', null, 'Delay ms', this.delay);
      this.msg = el('div', { class: 'msg', id: 'fault-msg' });
      this.body = el('tbody');
      this.path.addEventListener('change', () => { this.other.hidden = this.path.value !== ''; });
      this.kind.addEventListener('change', () => this.syncDelay());
      const form = el('form', { class: 'fault', id: 'fault-form', onsubmit: (e) => { e.preventDefault(); this.arm(); } },
        el('label', null, 'Path', el('div', { class: 'pathbox' }, this.path, this.other)),
        el('label', null, 'Kind', this.kind),
        el('label', null, 'Count', this.count),
        this.delayLabel,
        el('button', { class: 'primary', type: 'submit', id: 'fault-arm', text: 'Arm fault' }));
      main.replaceChildren(
        el('div', { class: 'head' }, el('h1', { text: 'Faults' }),
          el('span', { class: 'note', text: 'The next requests of a path get the fault; a count of 0 switches the path\'s fault off.' })),
        card('Set a fault', form, this.msg),
        el('section', { class: 'card flush' }, el('h2', { text: 'Faults set since start' }),
          el('table', { id: 'faults' }, el('thead', null, el('tr', null,
            ['Set', 'Path', 'Kind', 'Count', 'Delay', 'Fired', 'Left', 'State', 'Last fired', '']
              .map((t, i) => el('th', { class: i >= 3 && i <= 6 ? 'num' : null, text: t })))), this.body)));
      this.filled = false;
    },
    syncDelay() {
      const on = this.kind.value === 'delay';
      this.delay.disabled = !on;
      this.delayLabel.classList.toggle('off', !on);
    },
    fill(data) {
      if (this.filled) return;
      this.filled = true;
      this.path.replaceChildren(...data.paths.map((p) => el('option', { value: p, text: p })),
        el('option', { value: '', text: 'another path…' }));
      this.kind.replaceChildren(...data.kinds.map((k) => el('option', { value: k, text: k })));
      this.syncDelay();
    },
    async send(body) {
      const res = await fetch('fault', {
        method: 'POST', cache: 'no-store', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body),
      });
      if (!res.ok) throw new Error((await res.text()).trim() || `HTTP ${res.status}`);
    },
    async arm() {
      const path = this.path.value || this.other.value.trim();
      const body = { path, kind: this.kind.value, count: Number(this.count.value) };
      if (body.kind === 'delay') body.delay_ms = Number(this.delay.value);
      try {
        await this.send(body);
        this.msg.className = 'msg ok';
        this.msg.textContent = body.count > 0
          ? `Armed: the next ${body.count} request${body.count === 1 ? '' : 's'} of ${path} get ${body.kind}.`
          : `Switched off the fault of ${path}.`;
      } catch (err) {
        this.msg.className = 'msg bad';
        this.msg.textContent = `Not set: ${err.message}`;
      }
      refresh();
    },
    async switchOff(record) {
      try {
        await this.send({ path: record.path, kind: record.kind, count: 0 });
        this.msg.className = 'msg ok';
        this.msg.textContent = `Switched off the fault of ${record.path}.`;
      } catch (err) {
        this.msg.className = 'msg bad';
        this.msg.textContent = `Not switched off: ${err.message}`;
      }
      refresh();
    },
    paint(data) {
      this.fill(data);
      this.body.replaceChildren(...(data.history.length ? data.history.map((r) => el('tr', { data: { path: r.path, state: r.state } },
        el('td', { class: 'mono dim', text: time(r.setMs) }),
        el('td', { class: 'mono wrap', text: r.path }),
        el('td', { text: r.kind }),
        el('td', { class: 'num', text: count(r.count) }),
        el('td', { class: 'num', text: r.delayMs !== undefined ? `${r.delayMs} ms` : '—' }),
        el('td', { class: 'num', data: { col: 'fired' }, text: count(r.fired) }),
        el('td', { class: 'num', text: count(r.left) }),
        el('td', { data: { col: 'state' } }, statePill(r.state)),
        el('td', { class: 'mono dim', text: time(r.lastFiredMs) }),
        el('td', null, r.state === 'armed'
          ? el('button', { type: 'button', class: 'plain', text: 'Switch off', onclick: () => this.switchOff(r) }) : null))) :
        [emptyRow(10, 'No fault set since the server started.')]));
    },
  };

  // --- economy ---------------------------------------------------------------------------

  const economy = {
    source: () => 'console/economy',
    enter() {
      this.conf = el('dl', { class: 'conf', id: 'economy' });
      this.about = el('span', { class: 'note' });
      this.body = el('tbody');
      main.replaceChildren(
        el('div', { class: 'head' }, el('h1', { text: 'Economy' }), this.about),
        el('div', { class: 'grid2' },
          card('In force (read-only)', this.conf),
          el('section', { class: 'card flush' }, el('h2', { text: 'Requests since start' }),
            el('table', { id: 'routes' }, el('thead', null, el('tr', null,
              ['Route', 'Requests', '2xx', '4xx', '5xx', 'Faults', 'p50 ms', 'p99 ms', 'Max ms']
                .map((t, i) => el('th', { class: i ? 'num' : null, text: t })))), this.body))));
      this.confPainted = '';
    },
    paint(data) {
      this.about.textContent = `seed ${data.seed} · started ${time(data.startedMs)}` +
        (data.clientClock ? ' · requests may set their own time (--client-clock)' : '');
      const conf = JSON.stringify(data.economy);
      if (conf !== this.confPainted) {
        this.confPainted = conf;
        this.conf.replaceChildren(...Object.entries(data.economy).flatMap(([k, v]) =>
          [el('dt', { text: k }), el('dd', { data: { key: k }, text: Array.isArray(v) ? v.join(', ') : valueText(v) })]));
      }
      const ms = (v) => v.toFixed(v < 10 ? 2 : 1);
      // The game's paths first, then the console's and the other admin paths.
      const rank = (r) => (r.route.startsWith('/admin') ? 1 : 0);
      const routes = [...data.routes].sort((a, b) => rank(a) - rank(b) || (a.route < b.route ? -1 : 1));
      this.body.replaceChildren(...(routes.length ? routes.map((r) => el('tr', { data: { route: r.route } },
        el('td', { class: 'mono', text: r.route }),
        el('td', { class: 'num', data: { col: 'requests' }, text: count(r.requests) }),
        el('td', { class: 'num', text: count(r.ok) }),
        el('td', { class: 'num', text: count(r.clientErrors) }),
        el('td', { class: 'num', text: count(r.serverErrors) }),
        el('td', { class: 'num', text: count(r.faults) }),
        el('td', { class: 'num', text: ms(r.p50Ms) }),
        el('td', { class: 'num', text: ms(r.p99Ms) }),
        el('td', { class: 'num', text: ms(r.maxMs) }))) : [emptyRow(9, 'No request yet.')]));
    },
  };

  const views = { players, player, withdrawals, faults, economy };

  // --- routing ---------------------------------------------------------------------------

  function route() {
    const hash = location.hash.replace(/^#/, '');
    const m = /^player\/(\d{1,18})$/.exec(hash);
    const name = m ? 'player' : (views[hash] ? hash : 'players');
    const id = m ? m[1] : null;
    if (name === state.view && id === state.playerId) return;
    state.view = name;
    state.playerId = id;
    if (name !== 'player') state.filter = 'all';
    for (const a of document.querySelectorAll('#nav a'))
      a.classList.toggle('on', a.dataset.view === (name === 'player' ? 'players' : name));
    document.title = `${name === 'player' ? `Player ${id}` : name[0].toUpperCase() + name.slice(1)} · Brimo dev server`;
    views[name].enter();
    window.scrollTo(0, 0);
    refresh();
  }

  pauseButton.addEventListener('click', () => {
    state.paused = !state.paused;
    pauseButton.textContent = state.paused ? 'Resume' : 'Pause';
    if (state.paused) {
      clearTimeout(state.timer);
      setLive('paused', 'paused');
    } else {
      refresh();
    }
  });
  document.addEventListener('visibilitychange', () => { if (!document.hidden && !state.paused) refresh(); });
  window.addEventListener('hashchange', route);
  route();
})();
