// The browser page of `kestgagv serve`: a gallery of the dialogs, then one sheet drawn from the
// server's view of it, the command it writes and the chart that command draws. Every gesture
// becomes an action of the scripts' vocabulary (drag, set, click, page, ...) that the server
// plays through the driver.
import { ui, $ } from './state.js';
import { api, connect, act, holdSheet, releaseSheet } from './connection.js';
import { drawSheet, showRefusal } from './controls.js';
import { showModal, hideModal, showHelp } from './prompts.js';
import { drawChart, forgetChart, drawResultChart, pictureOf } from './chart.js';
import './result.js';

function showOnly(id) {
  for (const section of ['gallery', 'sheet', 'result']) $(section).hidden = section !== id;
}

async function showGallery() {
  showOnly('gallery');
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
      // A title that tells it from its neighbours, what it makes beneath.
      const title = document.createElement('strong');
      title.textContent = d.title;
      const small = document.createElement('small');
      small.textContent = d.summary || d.caption;
      const picture = document.createElement('img');
      picture.alt = '';  // the title beneath names it
      picture.className = 'picture';
      if (pictures.has(d.name)) picture.src = pictures.get(d.name);
      b.append(picture, title, small);
      // Its group's name finds it too: "地图" or "map" finds every map.
      b.dataset.search = `${d.name} ${d.caption} ${b.textContent} ${groups[key]}`.toLowerCase();
      b.addEventListener('click', () => openSheet(d.name));
      li.append(b);
      ul.append(li);
    }
    section.append(h, ul);
    box.append(section);
  }
  drawPictures();
}

// The gallery's pictures, each dialog's demo over the sample as kestgagv draws it: fetched and
// drawn once, one at a time, so the gallery answers while they come.
const pictures = new Map();
let picturesDrawn = null;
function drawPictures() {
  picturesDrawn ??= api('GET', '/api/gallery').then(async ({ data }) => {
    if (typeof window.vegaLite !== 'object') return;
    for (const [name, { chart }] of Object.entries(data || {})) {
      // Drawn only while the gallery shows: a sheet's live chart comes first.
      while ($('gallery').hidden) await new Promise((resolve) => setTimeout(resolve, 300));
      const img = document.querySelector(`#gallery-groups button[data-dialog="${name}"] img.picture`);
      try {
        pictures.set(name, await pictureOf(chart));
      } catch (e) {
        // A card without its picture still opens its dialog, and says why it has none.
        if (img) img.alt = `无图 · no picture: ${e.message}`;
        continue;
      }
      if (img) img.src = pictures.get(name);
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    document.body.dataset.pictures = String(pictures.size);
  }).catch(() => { picturesDrawn = null; });
}

// The sheet in progress, kept by the tab: its dialog and the person's actions, which a reload, a
// restarted server or "edit again" replays (the dialogs are deterministic).
const KEPT = 'kestgagv-sheet';
function keep(dialog, history) {
  try { sessionStorage.setItem(KEPT, JSON.stringify({ dialog, history })); } catch { /* full */ }
}
function kept() {
  try { return JSON.parse(sessionStorage.getItem(KEPT)); } catch { return null; }
}
function forget() {
  try { sessionStorage.removeItem(KEPT); } catch { /* none */ }
}

// A long history goes back in parts, each well under the server's limit on a request (a whole
// one of thousands of actions was refused, and the sheet lost); an answer stays with the action
// it answers.
async function replayHistory(lines) {
  const LIMIT = 32 * 1024;
  const encoder = new TextEncoder();
  let part = [], size = 0;
  for (const line of lines) {
    const bytes = encoder.encode(line).length + 1;
    if (size + bytes > LIMIT && part.length && !part[part.length - 1].startsWith('answer')) {
      await act(part.join('\n'));
      part = [];
      size = 0;
    }
    part.push(line);
    size += bytes;
  }
  if (part.length) await act(part.join('\n'));
}

async function openSheet(name, replay = []) {
  $('lost').hidden = true;
  let reply;
  try {
    reply = await api('POST', '/api/sheets', { dialog: name });
  } catch {
    lost('network', null, name);
    return;
  }
  const { status, data } = reply;
  if (status !== 201) {
    lost('refused', data.error, name);
    return;
  }
  if (history.state?.view !== 'sheet') history.pushState({ view: 'sheet' }, '');
  holdSheet(data.id, name);
  ui.selection = { list: null, names: [] };
  ui.activeItem = {};
  ui.scroll = {};
  ui.pageSize = { w: 0, h: 0 };
  ui.helpSeen = 0;
  ui.returnFocus = null;
  forgetChart();
  $('help').hidden = true;
  showOnly('sheet');
  show(data);
  if (replay.length) await replayHistory(replay);
  const firstTab = document.querySelector('#tabs [aria-selected="true"]');
  if (firstTab) firstTab.focus();
}

// Side by side where the sheet and 300 px of chart fit, else the chart under the sheet.
function layout() {
  const frame = document.querySelector('#sheet .sheet-frame');
  if (!frame || $('sheet').hidden) return;
  const room = document.documentElement.clientWidth - frame.offsetWidth - 48;
  document.body.dataset.layout = room >= 300 ? 'side' : 'stacked';
}
window.addEventListener('resize', layout);

function show(data) {
  ui.state = data;
  window.kestgagvState = data;  // for tests and the curious
  $('status').textContent = showRefusal(null);
  if (data.ended) {
    hideModal();
    releaseSheet();
    if (data.command) {
      ui.handed = { dialog: ui.dialog, history: data.history || [] };
      forget();
      showOnly('result');
      history.replaceState({ view: 'result' }, '');
      $('command').textContent = data.command;
      $('copied').textContent = '';
      drawResultChart(data.chart);
      $('copy').focus();
    } else {
      forget();
      showGallery();
    }
    return;
  }
  if (data.history) keep(ui.dialog, data.history);
  $('undo').disabled = !data.canUndo;
  $('redo').disabled = !data.canRedo;
  if (!data.prompt) hideModal();
  if (data.view) drawSheet(data.view);
  $('status').textContent = showRefusal(data.error);
  const preview = $('preview');
  if (data.preview) {
    preview.textContent = data.preview.text;
    preview.classList.toggle('refused', !data.preview.ok);
    preview.dataset.ok = data.preview.ok ? 'yes' : 'no';
  }
  layout();
  // The page stays where the person works: stacked, the chart is below the sheet, where they
  // look when they choose (going there at each drop took them from the next drag).
  drawChart(data.chart);
  showHelp(data.help);
  if (data.prompt) showModal(data.prompt);
}

// A request that failed leaves no dead end: the page says what happened and offers to open
// the dialog again (a new sheet, which starts from the remembered settings).
const LOST = {
  closed: '此对话框已关闭（长时间未使用，或已在别处关闭）。 · This dialog was closed on the server (idle too long, or closed elsewhere).',
  network: '无法连接服务器：它可能已停止。 · The server cannot be reached: it may have stopped.',
  server: '服务器出错。 · The server failed.',
  refused: '无法打开对话框。 · The dialog could not be opened.',
};

function lost(why, detail, dialog = ui.dialog) {
  releaseSheet();
  hideModal();
  ui.dialog = dialog;
  document.body.dataset.lost = why;
  $('lost-text').textContent = LOST[why] + (detail ? ` (${detail})` : '');
  $('lost').hidden = false;
  $('reopen').hidden = !dialog;
  $('reopen').focus();
}

// Reopened as it was: the kept actions replayed into a new sheet.
$('gallery-filter').addEventListener('input', () => {
  const words = $('gallery-filter').value.toLowerCase().split(/\s+/).filter(Boolean);
  for (const b of document.querySelectorAll('#gallery-groups button[data-dialog]')) {
    b.closest('li').hidden = !words.every((w) => b.dataset.search.includes(w));
  }
  for (const g of document.querySelectorAll('#gallery-groups .group')) {
    g.hidden = !g.querySelector('li:not([hidden])');
  }
  const none = !document.querySelector('#gallery-groups li:not([hidden])');
  $('gallery-none').textContent = none ? `没有对话框匹配 · No dialog matches "${$('gallery-filter').value}"` : '';
});
$('reopen').addEventListener('click', () => {
  delete document.body.dataset.lost;
  const was = kept();
  openSheet(ui.dialog, was && was.dialog === ui.dialog ? was.history : []);
});
$('lost-back').addEventListener('click', () => {
  delete document.body.dataset.lost;
  $('lost').hidden = true;
  forget();
  showGallery();
});
$('back').addEventListener('click', () => { $('copied').textContent = ''; showGallery(); });
$('edit-again').addEventListener('click', () => {
  if (ui.handed) openSheet(ui.handed.dialog, ui.handed.history);
});
$('undo').addEventListener('click', () => act('undo'));
$('redo').addEventListener('click', () => act('redo'));
document.addEventListener('keydown', (e) => {
  if (!(e.ctrlKey || e.metaKey) || e.altKey || $('sheet').hidden || ui.state?.prompt) return;
  // Typing keeps its own undo.
  if (e.target.matches('input[type="text"], input:not([type]), textarea')) return;
  const key = e.key.toLowerCase();
  if (key === 'z' && !e.shiftKey) act('undo');
  else if (key === 'y' || (key === 'z' && e.shiftKey)) act('redo');
  else return;
  e.preventDefault();
});
// The browser's Back steps back inside the application: from a sheet or a result to the
// dialogs, never away from the page.
window.addEventListener('popstate', () => {
  if (!$('sheet').hidden) {
    releaseSheet();
    forget();
  }
  hideModal();
  showGallery();
});
document.addEventListener('contextmenu', (e) => { if (e.target.closest('#page')) e.preventDefault(); });

connect({ onState: show, onLost: (why, detail) => lost(why, detail) });
window.kestgagvOpen = openSheet;  // for tests
history.replaceState({ view: 'gallery' }, '');
const resumed = kept();
if (resumed && resumed.dialog) {
  ui.dialog = resumed.dialog;
  openSheet(resumed.dialog, resumed.history || []);
} else {
  showGallery();
}
