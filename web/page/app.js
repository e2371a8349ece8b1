// The browser page of `kestgagv serve`: a gallery of the dialogs, then one sheet drawn from the
// server's view of it. Every gesture becomes an action of the scripts' vocabulary (drag, set,
// click, page, ...) that the server plays through the driver.
const $ = (id) => document.getElementById(id);

let sheetId = null;
let state = null;
// The variables a person has selected, in one list at a time: what a drag or Enter on a target moves.
let selection = { list: null, names: [] };
let activeItem = {};  // list name -> index of the item the keyboard is on

// Script arguments are always quoted: \" a quote, \\ a backslash, \n a line break.
function q(text) {
  return '"' + String(text).replace(/\\/g, '\\\\').replace(/"/g, '\\"').replace(/\n/g, '\\n') + '"';
}

async function api(method, path, body) {
  const init = { method, headers: {} };
  if (body !== undefined) {
    init.headers['Content-Type'] = 'application/json';
    init.body = JSON.stringify(body);
  }
  const res = await fetch(path, init);
  let data = null;
  try { data = await res.json(); } catch { data = { error: res.statusText }; }
  return { status: res.status, data };
}

// ---------------------------------------------------------------- gallery

async function showGallery() {
  $('sheet').hidden = true;
  $('result').hidden = true;
  $('gallery').hidden = false;
  const { data } = await api('GET', '/api/dialogs');
  const info = (await api('GET', '/api/dataset')).data;
  if (info) {
    const cases = info.cases === null ? '无个案 · no cases' : `${info.cases.toLocaleString('en')} 个案 · cases`;
    $('dataset').textContent = `数据 · Data: ${info.name} (${cases}, ${info.variables} 变量 · variables)`;
  }
  const groups = { charts: '图表 · Charts', maps: '地图 · Maps' };
  const box = $('gallery-groups');
  box.replaceChildren();
  for (const [key, title] of Object.entries(groups)) {
    const section = document.createElement('section');
    section.className = 'group';
    section.setAttribute('aria-label', title);
    const h = document.createElement('h3');
    h.textContent = title;
    const ul = document.createElement('ul');
    ul.className = 'cards';
    for (const d of data.filter((x) => x.group === key)) {
      const li = document.createElement('li');
      const b = document.createElement('button');
      b.type = 'button';
      b.dataset.dialog = d.name;
      b.innerHTML = '';
      b.append(d.caption);
      const small = document.createElement('small');
      small.textContent = d.name;
      b.append(small);
      b.addEventListener('click', () => openSheet(d.name));
      li.append(b);
      ul.append(li);
    }
    section.append(h, ul);
    box.append(section);
  }
}

async function openSheet(name) {
  const { status, data } = await api('POST', '/api/sheets', { dialog: name });
  if (status !== 201) {
    alert(data.error || 'the sheet could not be opened');
    return;
  }
  sheetId = data.id;
  selection = { list: null, names: [] };
  activeItem = {};
  $('gallery').hidden = true;
  $('result').hidden = true;
  $('sheet').hidden = false;
  show(data);
  const firstTab = document.querySelector('#tabs [aria-selected="true"]');
  if (firstTab) firstTab.focus();
}

// ---------------------------------------------------------------- actions

let pending = Promise.resolve();
let inFlight = 0;
// Requests go one after the other, in the order the person made them; the body says whether
// one is on its way (tests wait for "no").
function send(route, body) {
  ++inFlight;
  document.body.dataset.busy = 'yes';
  pending = pending.then(async () => {
    try {
      const { data } = await api('POST', `/api/sheets/${sheetId}/${route}`, body);
      show(data);
    } finally {
      if (--inFlight === 0) document.body.dataset.busy = 'no';
    }
  });
  return pending;
}
const act = (script) => send('actions', { script });
window.kestgagvAct = act;  // for tests that cannot send gestures
const answer = (button, fields) => send('answer', { button, fields });

// ---------------------------------------------------------------- the sheet

function show(data) {
  state = data;
  window.kestgagvState = data;  // for tests and the curious
  $('status').textContent = data.error || '';
  if (data.ended) {
    hideModal();
    fetch(`/api/sheets/${sheetId}`, { method: 'DELETE', headers: { 'Content-Type': 'application/json' } });
    if (data.command) {
      $('sheet').hidden = true;
      $('result').hidden = false;
      $('command').textContent = data.command;
      $('copy').focus();
    } else {
      showGallery();
    }
    return;
  }
  if (data.view) drawSheet(data.view);
  const preview = $('preview');
  if (data.preview) {
    preview.textContent = data.preview.text;
    preview.classList.toggle('refused', !data.preview.ok);
    preview.dataset.ok = data.preview.ok ? 'yes' : 'no';
  }
  drawChart(data.chart);
  if (data.prompt) showModal(data.prompt); else hideModal();
}

// ---------------------------------------------------------------- the chart

let drawnSpec = '';
let drawing = Promise.resolve();
window.kestgagvCharts = 0;  // charts drawn so far, for tests and the benchmark

// Draws the chart the previewed command describes, or says why there is none. vega evaluates
// the chart's expressions with its interpreter (`ast`), never with eval.
function drawChart(chart) {
  const why = $('chart-why');
  const notes = $('chart-notes');
  if (!chart || !chart.spec) {
    why.textContent = chart && chart.error ? `无法绘制 · not drawn: ${chart.error}` : '';
    $('chart').replaceChildren();
    notes.replaceChildren();
    drawnSpec = '';
    return;
  }
  why.textContent = '';
  notes.replaceChildren(...(chart.notes || []).map((n) => {
    const li = document.createElement('li');
    li.textContent = n;
    return li;
  }));
  const text = JSON.stringify(chart.spec);
  if (text === drawnSpec) return;
  drawnSpec = text;
  if (typeof window.vegaEmbed !== 'function') {
    why.textContent = '无法绘制 · not drawn: the chart library is not installed';
    return;
  }
  drawing = drawing.then(() => window.vegaEmbed('#chart', chart.spec, {
    renderer: 'svg',
    ast: true,
    actions: { export: true, source: false, compiled: false, editor: false },
  })).then(() => { window.kestgagvCharts += 1; })
    .catch((e) => { why.textContent = `无法绘制 · not drawn: ${e.message}`; });
}

function focusKey(el) {
  return el && el.dataset ? el.dataset.key : null;
}

function drawSheet(view) {
  const focused = focusKey(document.activeElement);
  $('sheet-caption').textContent = view.caption;
  const tabs = $('tabs');
  tabs.replaceChildren();
  view.tabs.forEach((title, i) => {
    const b = document.createElement('button');
    b.type = 'button';
    b.setAttribute('role', 'tab');
    b.setAttribute('aria-selected', i === view.active ? 'true' : 'false');
    b.tabIndex = i === view.active ? 0 : -1;
    b.dataset.key = `tab:${i}`;
    b.textContent = title;
    b.addEventListener('click', () => act(`page ${i + 1}`));
    b.addEventListener('keydown', (e) => {
      if (e.key === 'ArrowRight' || e.key === 'ArrowLeft') {
        e.preventDefault();
        const next = (i + (e.key === 'ArrowRight' ? 1 : view.tabs.length - 1)) % view.tabs.length;
        act(`page ${next + 1}`).then(() => focusByKey(`tab:${next}`));
      }
    });
    tabs.append(b);
  });
  const page = $('page');
  page.replaceChildren();
  page.setAttribute('aria-label', view.tabs[view.active] || '');
  page.style.width = `${Math.max(view.page.w, 300)}px`;
  page.style.height = `${Math.max(view.page.h, 200)}px`;
  let lastText = '';
  let previous = null;
  for (const c of view.controls) {
    const el = drawControl(c, lastText);
    // The axis targets have no label of their own: the axis they stand for is written beside.
    if (c.kind === 'target' && previous?.kind !== 'text' && c.name) {
      const caption = document.createElement('div');
      caption.className = 'c text axis-caption';
      caption.setAttribute('aria-hidden', 'true');
      caption.textContent = c.name.toUpperCase();
      caption.style.left = `${c.rect.x}px`;
      caption.style.top = `${c.rect.y - 14}px`;
      page.append(caption);
    }
    previous = c;
    if (c.kind === 'text') lastText = c.text.replace(/\(&.\)|&|[:：]$/g, '');
    if (!el) continue;
    const r = c.rect;
    el.classList.add('c');
    el.style.left = `${r.x}px`;
    el.style.top = `${r.y}px`;
    el.style.width = `${r.w}px`;
    // A drop-down's rectangle includes its open list.
    el.style.height = el.tagName === 'SELECT' ? `${Math.min(r.h, 22)}px` : `${r.h}px`;
    page.append(el);
  }
  const buttons = $('buttons');
  buttons.replaceChildren();
  for (const b of view.buttons) {
    const el = document.createElement('button');
    el.type = 'button';
    el.textContent = b.label;
    el.disabled = !b.enabled;
    el.dataset.key = `button:${b.id}`;
    el.dataset.verb = b.verb;
    el.addEventListener('click', () => { if (b.verb) act(b.verb); });
    buttons.append(el);
  }
  if (focused) focusByKey(focused);
}

function focusByKey(key) {
  const el = document.querySelector(`[data-key="${CSS.escape(key)}"]`);
  if (el) el.focus();
}

const PICTURE_SIGNS = {
  vertical: '↕', horizontal: '↔', rectangle: '▭', pyramid: '△', obelisk: '⌂',
  'cap-simple': '⊥', 'cap-fancy': '⊤', 'cap-none': '│',
};

const plain = (text) => text.replace(/\(&.\)/g, '').replace(/&/g, '').replace(/[:：]\s*$/, '');

function drawControl(c, lastText) {
  // Fields and lists are named as a script names them (their label); their text is their value.
  const label = c.name || lastText;
  const key = `c:${c.name || c.id}`;
  const disable = (el) => { if (!c.enabled) el.disabled = true; };
  switch (c.kind) {
    case 'text': {
      const el = document.createElement('div');
      el.className = 'text';
      el.textContent = plain(c.text).length ? c.text.replace(/\(&(.)\)/g, '($1)').replace(/&/g, '') : c.text;
      return el;
    }
    case 'group': {
      const el = document.createElement('fieldset');
      el.className = 'group';
      const legend = document.createElement('legend');
      legend.textContent = plain(c.text);
      el.append(legend);
      el.setAttribute('aria-hidden', 'true');
      return el;
    }
    case 'check':
    case 'radio':
    case 'picture-radio': {
      const wrap = document.createElement('label');
      wrap.className = 'choice';
      const input = document.createElement('input');
      input.type = c.kind === 'check' ? 'checkbox' : 'radio';
      input.checked = c.check !== 0;
      input.dataset.key = key;
      input.name = `r${c.id}`;
      disable(input);
      if (!plain(c.text)) input.setAttribute('aria-label', c.name);
      input.addEventListener('change', () => {
        if (c.kind === 'check') act(`set ${q(c.name)} ${input.checked ? 'on' : 'off'}`);
        else act(`click ${q(c.name)}`);
      });
      wrap.append(input, plain(c.text));
      if (c.kind === 'picture-radio') {
        // A picture button: a small sign for what it shows, its name for the screen reader.
        wrap.title = c.name;
        wrap.classList.add('picture-choice');
        const sign = document.createElement('span');
        sign.setAttribute('aria-hidden', 'true');
        sign.textContent = PICTURE_SIGNS[c.name] ?? c.name.slice(0, 1).toUpperCase();
        wrap.append(sign);
      }
      return wrap;
    }
    case 'button':
    case 'picture-button': {
      const el = document.createElement('button');
      el.type = 'button';
      el.textContent = plain(c.text) || c.name;
      el.dataset.key = key;
      disable(el);
      el.addEventListener('click', () => act(`click ${q(c.name)}`));
      return el;
    }
    case 'picture': {
      const el = document.createElement('div');
      el.className = 'picture';
      el.setAttribute('aria-hidden', 'true');
      return el;
    }
    case 'edit': {
      const multi = c.rect.h > 30;
      const el = document.createElement(multi ? 'textarea' : 'input');
      el.value = c.text;
      el.dataset.key = key;
      el.setAttribute('aria-label', label);
      disable(el);
      el.addEventListener('change', () => act(`set ${q(c.name)} ${q(el.value)}`));
      if (!multi) el.addEventListener('keydown', (e) => { if (e.key === 'Enter') el.blur(); });
      return el;
    }
    case 'combo':
    case 'drop-down':
    case 'image-drop-down': {
      const el = document.createElement('select');
      el.dataset.key = key;
      el.setAttribute('aria-label', label);
      disable(el);
      c.items.forEach((item, i) => {
        const o = document.createElement('option');
        o.value = String(i);
        o.textContent = item.text;
        o.selected = c.selected.includes(i);
        el.append(o);
      });
      if (!c.selected.length) el.selectedIndex = -1;
      el.style.height = '20px';
      el.addEventListener('change', () => act(`set ${q(c.name)} #${el.value}`));
      return el;
    }
    case 'slider':
    case 'spin': {
      const el = document.createElement('input');
      el.type = 'number';
      el.value = (c.state.match(/-?\d+(\.\d+)?/) || [''])[0];
      el.dataset.key = key;
      el.setAttribute('aria-label', label);
      disable(el);
      el.addEventListener('change', () => act(`set ${q(c.name)} ${q(el.value)}`));
      return el;
    }
    case 'list':
    case 'check-list':
    case 'target':
      return drawVariables(c, label, key);
    default:
      return null;
  }
}

// Source lists, list targets and one-variable targets: items a person selects and drags.
function drawVariables(c, label, key) {
  const isList = c.kind !== 'target';
  const el = document.createElement('ul');
  el.className = isList ? 'varlist' : 'target';
  if (c.refusesDrops) el.classList.add('refusing');
  el.setAttribute('role', 'listbox');
  el.setAttribute('aria-label', label);
  el.setAttribute('aria-multiselectable', 'true');
  if (!c.enabled) el.setAttribute('aria-disabled', 'true');
  el.tabIndex = 0;
  el.dataset.key = key;
  if (c.dropWindow) el.dataset.drop = c.name;
  const names = c.items.map((item) => item.name || item.text);
  const mine = selection.list === c.name ? selection.names.filter((n) => names.includes(n)) : [];
  if (selection.list === c.name) selection.names = mine;
  const active = Math.min(activeItem[c.name] ?? 0, Math.max(0, names.length - 1));
  c.items.forEach((item, i) => {
    if (!names[i]) return;
    const li = document.createElement('li');
    li.setAttribute('role', 'option');
    li.id = `${key}:${i}`;
    const mark = document.createElement('span');
    mark.className = 'mark';
    mark.textContent = item.mark || '';
    mark.title = { S: '尺度', C: '分类', B: '内置' }[item.mark] || '';
    mark.dataset.mark = item.mark || '';
    li.append(mark, item.text);
    li.setAttribute('aria-label', `${mark.title ? mark.title + ' ' : ''}${item.text}`);
    li.dataset.name = names[i];
    li.setAttribute('aria-selected', mine.includes(names[i]) ? 'true' : 'false');
    if (i === active) li.classList.add('active');
    li.addEventListener('pointerdown', (e) => startDrag(e, c, names[i], li));
    el.append(li);
  });
  if (names.length) el.setAttribute('aria-activedescendant', `${key}:${active}`);
  el.addEventListener('contextmenu', (e) => e.preventDefault());
  el.addEventListener('keydown', (e) => listKey(e, c, names));
  return el;
}

function select(list, names) {
  selection = { list, names };
  for (const li of document.querySelectorAll('[data-drop] li, .varlist li')) {
    const inList = li.closest('[data-drop]')?.dataset.drop === list;
    li.setAttribute('aria-selected', inList && names.includes(li.dataset.name) ? 'true' : 'false');
  }
}

function listKey(e, c, names) {
  const list = c.name;
  let i = activeItem[list] ?? 0;
  const moves = { ArrowDown: i + 1, ArrowUp: i - 1, Home: 0, End: names.length - 1 };
  if (e.key in moves) {
    e.preventDefault();
    if (!names.length) return;
    i = Math.max(0, Math.min(names.length - 1, moves[e.key]));
    activeItem[list] = i;
    const el = e.currentTarget;
    el.querySelectorAll('li').forEach((li, k) => li.classList.toggle('active', k === i));
    el.setAttribute('aria-activedescendant', `${el.dataset.key}:${i}`);
    if (e.shiftKey) {
      const current = selection.list === list ? selection.names : [];
      select(list, [...new Set([...current, names[i]])]);
    } else if (!e.ctrlKey) {
      select(list, [names[i]]);
    }
    el.querySelectorAll('li')[i]?.scrollIntoView({ block: 'nearest' });
  } else if (e.key === ' ') {
    e.preventDefault();
    if (!names.length) return;
    const current = selection.list === list ? selection.names : [];
    const name = names[i];
    select(list, current.includes(name) ? current.filter((n) => n !== name) : [...current, name]);
  } else if (e.key === 'Enter') {
    // Sends the variables selected in another list here.
    e.preventDefault();
    if (selection.list && selection.list !== list && selection.names.length && c.dropWindow) {
      const moved = selection.names;
      select(null, []);
      act(`drag ${q(moved.join(','))} ${q(list)}`).then(() => focusByKey(e.currentTarget.dataset.key));
    }
  } else if (e.key === 'Delete' || e.key === 'Backspace') {
    // Gives the selected variables of a target back to the source list.
    e.preventDefault();
    const chosen = selection.list === list ? selection.names : [];
    if (chosen.length && list !== 'source') {
      select(null, []);
      act(`drag ${q(chosen.join(','))} source`);
    }
  } else if (e.key === 'ContextMenu' || (e.shiftKey && e.key === 'F10')) {
    e.preventDefault();
    openContextMenu(c);
  }
}

function openContextMenu(c) {
  const chosen = selection.list === c.name ? selection.names : [];
  if (chosen.length) act(`menu ${q(c.name)} ${q(chosen.join(','))} ""`);
  else act(`menu ${q(c.name)} ""`);
}

// A drag with either mouse button: pointer events, so that the right button drags too.
function startDrag(e, c, name, li) {
  if (e.button !== 0 && e.button !== 2) return;
  e.preventDefault();
  li.closest('ul').focus({ preventScroll: true });
  const list = c.name;
  let names;
  if (e.button === 0 && (e.ctrlKey || e.metaKey)) {
    const current = selection.list === list ? selection.names : [];
    names = current.includes(name) ? current.filter((n) => n !== name) : [...current, name];
    select(list, names);
    return;
  }
  const current = selection.list === list ? selection.names : [];
  names = current.includes(name) ? current : [name];
  select(list, names);
  const button = e.button;
  const x0 = e.clientX, y0 = e.clientY;
  let dragging = false;
  let over = null;
  const ghost = $('ghost');
  const move = (ev) => {
    if (!dragging && Math.hypot(ev.clientX - x0, ev.clientY - y0) < 4) return;
    dragging = true;
    ghost.hidden = false;
    ghost.textContent = names.join(', ');
    ghost.style.left = `${ev.clientX + 8}px`;
    ghost.style.top = `${ev.clientY + 8}px`;
    const target = document.elementFromPoint(ev.clientX, ev.clientY)?.closest('[data-drop]');
    if (over && over !== target) over.classList.remove('drop-hover');
    over = target && target.dataset.drop !== list ? target : null;
    if (over) over.classList.add('drop-hover');
  };
  const up = (ev) => {
    window.removeEventListener('pointermove', move);
    window.removeEventListener('pointerup', up);
    ghost.hidden = true;
    if (over) over.classList.remove('drop-hover');
    if (!dragging) {
      if (button === 2) openContextMenu(c);
      return;
    }
    const target = document.elementFromPoint(ev.clientX, ev.clientY)?.closest('[data-drop]');
    if (!target || target.dataset.drop === list) return;
    select(null, []);
    const what = q(names.join(','));
    act(button === 2 ? `rdrag ${what} ${q(target.dataset.drop)} ""` : `drag ${what} ${q(target.dataset.drop)}`);
  };
  window.addEventListener('pointermove', move);
  window.addEventListener('pointerup', up);
}

// ---------------------------------------------------------------- prompts

function showModal(prompt) {
  $('modal-backdrop').hidden = false;
  $('modal-caption').textContent = prompt.caption || (prompt.kind === 'menu' ? '菜单 · Menu' : '');
  $('modal-text').textContent = prompt.text;
  const form = $('modal-fields');
  form.replaceChildren();
  for (const [name, value] of Object.entries(prompt.fields || {})) {
    const label = document.createElement('label');
    const input = document.createElement('input');
    input.name = name;
    input.value = value;
    label.append(name, input);
    form.append(label);
  }
  const buttons = $('modal-buttons');
  buttons.className = prompt.kind === 'menu' ? 'menu' : '';
  buttons.setAttribute('role', prompt.kind === 'menu' ? 'menu' : 'group');
  buttons.replaceChildren();
  prompt.buttons.forEach((b, i) => {
    if (!b.label) return;  // a separator
    const el = document.createElement('button');
    el.type = 'button';
    el.textContent = b.label;
    el.disabled = !b.enabled;
    if (prompt.kind === 'menu') el.setAttribute('role', 'menuitem');
    el.dataset.default = i === prompt.defaultButton ? 'yes' : 'no';
    el.addEventListener('click', () => {
      const fields = {};
      for (const input of form.querySelectorAll('input')) fields[input.name] = input.value;
      answer(b.label, fields);
    });
    buttons.append(el);
  });
  const first = form.querySelector('input') || buttons.querySelector('[data-default="yes"]:not(:disabled)') ||
    buttons.querySelector('button:not(:disabled)');
  if (first && !$('modal').contains(document.activeElement)) first.focus();
}

function hideModal() {
  $('modal-backdrop').hidden = true;
}

// Keeps the keyboard inside the modal dialog while it is open.
document.addEventListener('keydown', (e) => {
  if ($('modal-backdrop').hidden || e.key !== 'Tab') return;
  const items = [...$('modal').querySelectorAll('input, button:not(:disabled)')];
  if (!items.length) return;
  const i = items.indexOf(document.activeElement);
  e.preventDefault();
  items[(i + (e.shiftKey ? items.length - 1 : 1)) % items.length].focus();
});

// ---------------------------------------------------------------- result

$('copy').addEventListener('click', async () => {
  const text = $('command').textContent;
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    const range = document.createRange();
    range.selectNodeContents($('command'));
    const sel = window.getSelection();
    sel.removeAllRanges();
    sel.addRange(range);
    document.execCommand('copy');
  }
  $('copied').textContent = '已复制 · Copied';
});
$('back').addEventListener('click', () => { $('copied').textContent = ''; showGallery(); });
document.addEventListener('contextmenu', (e) => { if (e.target.closest('#page')) e.preventDefault(); });

showGallery();
