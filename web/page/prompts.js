// Prompts as modal dialogs: message boxes, the library's own dialogs (fields, the labels table
// whose rows a person edits and reorders), file prompts and context menus. Escape cancels, the
// arrows move through a menu, and the focus goes back to the control that raised the prompt.
import { ui, $ } from './state.js';
import { helpNodes } from './help.js';
import { labelNodes, plain } from './text.js';
import { answer } from './connection.js';
import { focusByKey } from './varlists.js';

const CANCEL = /^(cancel|取消)$/i;

export function showModal(prompt) {
  const wasOpen = !$('modal-backdrop').hidden;
  const sameOne = wasOpen && $('modal').dataset.prompt === JSON.stringify(prompt);
  if (sameOne) return;  // redrawing would lose what the person typed
  if (!wasOpen && !ui.returnFocus) ui.returnFocus = document.activeElement?.dataset?.key || null;
  const menu = prompt.kind === 'menu';
  $('modal').dataset.prompt = JSON.stringify(prompt);
  $('modal').dataset.kind = prompt.kind;
  $('modal-backdrop').hidden = false;
  // Context menus have no title of their own; their internal names are no concern of the person.
  $('modal-caption').textContent = menu ? '' : prompt.caption;
  $('modal-caption').hidden = menu;
  $('modal').setAttribute('aria-label', menu ? '菜单 · Menu' : prompt.caption);
  $('modal-text').textContent = prompt.text;
  $('modal-text').hidden = !prompt.text;
  $('modal-picture').hidden = !prompt.picture;
  $('modal-picture').dataset.picture = prompt.picture || '';
  const form = $('modal-fields');
  form.replaceChildren();
  const tableFields = new Set();
  if (prompt.table) form.append(drawTable(prompt, tableFields));
  for (const f of prompt.fields || []) {
    if (tableFields.has(f.name) || f.name === 'order') continue;
    const label = document.createElement('label');
    const input = document.createElement('input');
    input.name = f.name;
    input.value = f.value;
    const caption = document.createElement('span');
    caption.replaceChildren(...labelNodes(f.label));
    label.append(caption, input);
    form.append(label);
  }
  if (prompt.fileTypes && prompt.fileTypes.length) {
    const label = document.createElement('label');
    const caption = document.createElement('span');
    caption.replaceChildren(...labelNodes('文件类型(&T):'));
    const select = document.createElement('select');
    select.name = 'file-type';
    prompt.fileTypes.forEach((t, i) => {
      const o = document.createElement('option');
      o.value = t.pattern;
      o.textContent = t.label;
      o.selected = i === 0;
      select.append(o);
    });
    label.append(caption, select);
    form.append(label);
  }
  const buttons = $('modal-buttons');
  buttons.className = menu ? 'menu' : '';
  buttons.setAttribute('role', menu ? 'menu' : 'group');
  buttons.replaceChildren();
  prompt.buttons.forEach((b, i) => {
    if (!b.label) {
      if (menu) {
        const sep = document.createElement('hr');
        sep.setAttribute('role', 'separator');
        buttons.append(sep);
      }
      return;
    }
    const el = document.createElement('button');
    el.type = 'button';
    el.replaceChildren(...labelNodes(b.label));
    el.dataset.label = b.label;
    el.disabled = !b.enabled;
    if (menu) el.setAttribute('role', 'menuitem');
    el.dataset.default = i === prompt.defaultButton ? 'yes' : 'no';
    el.addEventListener('click', () => choose(prompt, b.label));
    buttons.append(el);
  });
  const first = (menu ? null : form.querySelector('input, select')) ||
    buttons.querySelector('[data-default="yes"]:not(:disabled)') ||
    buttons.querySelector('button:not(:disabled)');
  if (first) first.focus();
}

function choose(prompt, label) {
  const fields = {};
  const form = $('modal-fields');
  for (const input of form.querySelectorAll('input[name]')) fields[input.name] = input.value;
  // The order of the rows as they stand, by their opening numbers.
  const rows = [...form.querySelectorAll('tr[data-row]')].map((tr) => tr.dataset.row);
  if (rows.length) fields.order = rows.join(',');
  // A file typed without its extension takes the chosen type's.
  const type = form.querySelector('select[name="file-type"]');
  if (type && fields.file && !/\.[^./\\]+$/.test(fields.file)) {
    const ext = /^\*(\.[^;*]+)$/.exec(type.value);
    if (ext) fields.file += ext[1];
  }
  answer(label, fields);
}

// The labels dialog's list: one row per variable, the chart's label edited in place, the rows
// dragged (or moved with Alt+arrows) into a new order.
function drawTable(prompt, tableFields) {
  const t = prompt.table;
  const box = document.createElement('div');
  box.className = 'prompt-table';
  const caption = document.createElement('div');
  caption.id = 'prompt-table-label';
  caption.replaceChildren(...labelNodes(t.label));
  const table = document.createElement('table');
  table.setAttribute('aria-labelledby', 'prompt-table-label');
  const head = document.createElement('tr');
  for (const col of ['', ...t.columns]) {
    const th = document.createElement('th');
    th.textContent = col;
    head.append(th);
  }
  const thead = document.createElement('thead');
  thead.append(head);
  const body = document.createElement('tbody');
  const byName = Object.fromEntries((prompt.fields || []).map((f) => [f.name, f.value]));
  t.rows.forEach((cells, i) => {
    const tr = document.createElement('tr');
    tr.dataset.row = String(i + 1);
    tr.draggable = true;
    const grip = document.createElement('td');
    grip.className = 'grip';
    grip.textContent = '⠿';
    grip.title = '拖动以重新排序 · drag to reorder (Alt+↑/↓)';
    tr.append(grip);
    cells.forEach((cell, k) => {
      const td = document.createElement('td');
      if (k === t.editableColumn) {
        const name = `label${i + 1}`;
        tableFields.add(name);
        const input = document.createElement('input');
        input.name = name;
        input.value = byName[name] ?? cell;
        input.setAttribute('aria-label', `${t.columns[k]} ${i + 1}`);
        input.addEventListener('keydown', (e) => {
          if (!e.altKey || (e.key !== 'ArrowUp' && e.key !== 'ArrowDown')) return;
          e.preventDefault();
          const other = e.key === 'ArrowUp' ? tr.previousElementSibling : tr.nextElementSibling;
          if (!other) return;
          if (e.key === 'ArrowUp') body.insertBefore(tr, other); else body.insertBefore(other, tr);
          input.focus();
        });
        td.append(input);
      } else {
        td.textContent = cell;
      }
      tr.append(td);
    });
    tr.addEventListener('dragstart', (e) => {
      e.dataTransfer.setData('text/plain', tr.dataset.row);
      e.dataTransfer.effectAllowed = 'move';
      tr.classList.add('dragging');
    });
    tr.addEventListener('dragend', () => tr.classList.remove('dragging'));
    tr.addEventListener('dragover', (e) => { e.preventDefault(); });
    tr.addEventListener('drop', (e) => {
      e.preventDefault();
      const moved = body.querySelector(`tr[data-row="${CSS.escape(e.dataTransfer.getData('text/plain'))}"]`);
      if (!moved || moved === tr) return;
      const rect = tr.getBoundingClientRect();
      body.insertBefore(moved, e.clientY < rect.top + rect.height / 2 ? tr : tr.nextSibling);
    });
    body.append(tr);
  });
  table.append(thead, body);
  box.append(caption, table);
  return box;
}

export function hideModal() {
  if ($('modal-backdrop').hidden) return;
  $('modal-backdrop').hidden = true;
  $('modal').dataset.prompt = '';
  // Back to the control that raised the prompt, unless the dialog moved the focus itself.
  const key = ui.returnFocus;
  ui.returnFocus = null;
  if (key) focusByKey(key);
}

function cancel() {
  const prompt = ui.state && ui.state.prompt;
  if (!prompt) return;
  if (prompt.kind === 'menu') { answer('', {}); return; }
  const labels = prompt.buttons.filter((b) => b.enabled && b.label).map((b) => b.label);
  const way = labels.find((l) => CANCEL.test(plain(l))) || (labels.length === 1 ? labels[0] : null);
  if (way) choose(prompt, way);
}

document.addEventListener('keydown', (e) => {
  if ($('modal-backdrop').hidden) return;
  if (e.key === 'Escape') {
    e.preventDefault();
    cancel();
    return;
  }
  const menu = $('modal').dataset.kind === 'menu';
  const items = [...$('modal').querySelectorAll(menu ? 'button:not(:disabled)' : 'input, select, button:not(:disabled)')];
  if (!items.length) return;
  const i = items.indexOf(document.activeElement);
  if (e.key === 'Tab' || (menu && (e.key === 'ArrowDown' || e.key === 'ArrowUp' || e.key === 'Home' || e.key === 'End'))) {
    // The keyboard stays inside the prompt; the arrows move through a menu's items.
    e.preventDefault();
    const back = (e.key === 'Tab' && e.shiftKey) || e.key === 'ArrowUp';
    const next = e.key === 'Home' ? 0 : e.key === 'End' ? items.length - 1 :
      (i + (back ? items.length - 1 : 1)) % items.length;
    items[next].focus();
  } else if (menu && e.key.length === 1 && !e.ctrlKey && !e.metaKey) {
    // A menu item's letter chooses it.
    const hit = items.find((b) => b.querySelector('u')?.textContent.toLowerCase() === e.key.toLowerCase());
    if (hit) { e.preventDefault(); hit.click(); }
  }
});

// A click beside a menu closes it, as on the desktop.
$('modal-backdrop').addEventListener('pointerdown', (e) => {
  if (e.target === $('modal-backdrop') && $('modal').dataset.kind === 'menu') answer('', {});
});

// The help the host was asked to show: its file and topic, in a panel beside the sheet.
export async function showHelp(help) {
  if (!help || help.seq <= ui.helpSeen) return;
  ui.helpSeen = help.seq;
  // Our own description of the dialog and the page's controls, not a file and topic number.
  $('help-text').replaceChildren(...await helpNodes(ui.dialog, $('sheet-caption').textContent, ui.state && ui.state.view));
  $('help').hidden = false;
  $('help-close').focus();
}
$('help-close').addEventListener('click', () => {
  $('help').hidden = true;
  focusByKey('button:9');
});
