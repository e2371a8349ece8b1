// Source lists, list targets and one-variable targets: items a person selects (mouse, keyboard,
// type-ahead) and drags with either button onto another target.
import { ui, $ } from './state.js';
import { q } from './text.js';
import { act } from './connection.js';

const MARK_TITLES = { S: '尺度', D: '日期', C: '分类', B: '内置' };

export function drawVariables(c, label, key) {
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
  const mine = ui.selection.list === c.name ? ui.selection.names.filter((n) => names.includes(n)) : [];
  if (ui.selection.list === c.name) ui.selection.names = mine;
  const active = Math.min(ui.activeItem[c.name] ?? 0, Math.max(0, names.length - 1));
  c.items.forEach((item, i) => {
    if (!names[i]) return;
    const li = document.createElement('li');
    li.setAttribute('role', 'option');
    li.id = `${key}:${i}`;
    const mark = document.createElement('span');
    mark.className = 'mark';
    mark.textContent = item.mark || '';
    mark.title = MARK_TITLES[item.mark] || '';
    mark.dataset.mark = item.mark || '';
    mark.setAttribute('aria-hidden', 'true');
    // The mark's meaning is read out before the name; the name read is the name shown.
    const spoken = document.createElement('span');
    spoken.className = 'sr-only';
    spoken.textContent = mark.title ? `${mark.title} ` : '';
    li.append(mark, spoken, item.text);
    // A name cut at the list's width can still be read whole.
    li.title = item.text;
    li.dataset.name = names[i];
    li.dataset.text = item.text;
    li.setAttribute('aria-selected', mine.includes(names[i]) ? 'true' : 'false');
    if (i === active) li.classList.add('active');
    li.addEventListener('pointerdown', (e) => startDrag(e, c, names[i], li));
    el.append(li);
  });
  if (names.length) el.setAttribute('aria-activedescendant', `${key}:${active}`);
  el.addEventListener('contextmenu', (e) => e.preventDefault());
  el.addEventListener('keydown', (e) => listKey(e, c, names));
  el.addEventListener('scroll', () => { ui.scroll[key] = el.scrollTop; });
  return el;
}

// After the list is in the page: its scroll position and the size the person gave it come back.
export function restoreList(el) {
  const key = el.dataset.key;
  const size = ui.sizes[key];
  if (size) {
    el.style.width = `${Math.max(size.w, parseFloat(el.style.width))}px`;
    el.style.height = `${Math.max(size.h, parseFloat(el.style.height))}px`;
  }
  if (ui.scroll[key]) el.scrollTop = ui.scroll[key];
  const drawn = { w: parseFloat(el.style.width), h: parseFloat(el.style.height) };
  new ResizeObserver(() => {
    const w = el.offsetWidth, h = el.offsetHeight;
    if (!el.isConnected || (w === 0 && h === 0)) return;
    if (w > drawn.w + 1 || h > drawn.h + 1) ui.sizes[key] = { w, h };
  }).observe(el);
}

export function select(list, names) {
  ui.selection = { list, names };
  for (const li of document.querySelectorAll('[data-drop] li, .varlist li')) {
    const inList = li.closest('[data-drop]')?.dataset.drop === list;
    li.setAttribute('aria-selected', inList && names.includes(li.dataset.name) ? 'true' : 'false');
  }
}

function moveTo(el, c, names, i, extend) {
  const list = c.name;
  ui.activeItem[list] = i;
  el.querySelectorAll('li').forEach((li, k) => li.classList.toggle('active', k === i));
  el.setAttribute('aria-activedescendant', `${el.dataset.key}:${i}`);
  if (extend) {
    const current = ui.selection.list === list ? ui.selection.names : [];
    select(list, [...new Set([...current, names[i]])]);
  } else {
    select(list, [names[i]]);
  }
  el.querySelectorAll('li')[i]?.scrollIntoView({ block: 'nearest' });
}

// Type-ahead: the letters typed in quick succession find the first variable whose name or label
// starts so.
let typed = '';
let typedAt = 0;
function typeAhead(el, c, names, ch) {
  const now = Date.now();
  typed = now - typedAt > 800 ? ch : typed + ch;
  typedAt = now;
  const wanted = typed.toLowerCase();
  const items = [...el.querySelectorAll('li')];
  const i = items.findIndex((li) => li.dataset.name.toLowerCase().startsWith(wanted) ||
    li.dataset.text.toLowerCase().startsWith(wanted));
  if (i >= 0) moveTo(el, c, names, i, false);
}

export function focusByKey(key) {
  const el = document.querySelector(`[data-key="${CSS.escape(key)}"]`);
  if (el) el.focus();
  return el;
}

function listKey(e, c, names) {
  const list = c.name;
  const el = e.currentTarget;
  const i = ui.activeItem[list] ?? 0;
  const moves = { ArrowDown: i + 1, ArrowUp: i - 1, Home: 0, End: names.length - 1 };
  if (e.key in moves) {
    e.preventDefault();
    if (!names.length) return;
    const next = Math.max(0, Math.min(names.length - 1, moves[e.key]));
    if (e.ctrlKey && !e.shiftKey) {
      // Ctrl moves the keyboard without changing the selection; Space then adds or removes.
      ui.activeItem[list] = next;
      el.querySelectorAll('li').forEach((li, k) => li.classList.toggle('active', k === next));
      el.setAttribute('aria-activedescendant', `${el.dataset.key}:${next}`);
      el.querySelectorAll('li')[next]?.scrollIntoView({ block: 'nearest' });
    } else {
      moveTo(el, c, names, next, e.shiftKey);
    }
  } else if (e.key === ' ') {
    e.preventDefault();
    if (!names.length) return;
    const current = ui.selection.list === list ? ui.selection.names : [];
    const name = names[i];
    select(list, current.includes(name) ? current.filter((n) => n !== name) : [...current, name]);
  } else if (e.key === 'Enter') {
    // Sends the variables selected in another list here.
    e.preventDefault();
    if (ui.selection.list && ui.selection.list !== list && ui.selection.names.length && c.dropWindow) {
      const moved = ui.selection.names;
      const key = el.dataset.key;
      select(null, []);
      act(`drag ${q(moved.join(','))} ${q(list)}`).then(() => focusByKey(key));
    }
  } else if (e.key === 'Delete' || e.key === 'Backspace') {
    // Gives the selected variables of a target back to the source list.
    e.preventDefault();
    const chosen = ui.selection.list === list ? ui.selection.names : [];
    if (chosen.length && list !== 'source') {
      select(null, []);
      act(`drag ${q(chosen.join(','))} source`);
    }
  } else if (e.key === 'ContextMenu' || (e.shiftKey && e.key === 'F10')) {
    e.preventDefault();
    openContextMenu(c);
  } else if (e.key.length === 1 && !e.ctrlKey && !e.altKey && !e.metaKey && e.key !== ' ') {
    if (!names.length) return;
    e.preventDefault();
    typeAhead(el, c, names, e.key);
  }
}

function openContextMenu(c) {
  const chosen = ui.selection.list === c.name ? ui.selection.names : [];
  ui.returnFocus = `c:${c.name || c.id}`;
  if (chosen.length) act(`menu ${q(c.name)} ${q(chosen.join(','))} ""`);
  else act(`menu ${q(c.name)} ""`);
}

// A drag with either mouse button: pointer events, so that the right button drags too.
function startDrag(e, c, name, li) {
  if (e.button !== 0 && e.button !== 2) return;
  e.preventDefault();
  li.closest('ul').focus({ preventScroll: true });
  const list = c.name;
  const current = ui.selection.list === list ? ui.selection.names : [];
  if (e.button === 0 && (e.ctrlKey || e.metaKey)) {
    select(list, current.includes(name) ? current.filter((n) => n !== name) : [...current, name]);
    return;
  }
  if (e.button === 0 && e.shiftKey) {
    // From the item the keyboard is on to this one.
    const all = [...li.closest('ul').querySelectorAll('li')].map((x) => x.dataset.name);
    const from = ui.activeItem[list] ?? 0, to = all.indexOf(name);
    const range = all.slice(Math.min(from, to), Math.max(from, to) + 1);
    select(list, [...new Set([...current, ...range])]);
    return;
  }
  const names = current.includes(name) ? current : [name];
  select(list, names);
  const all = [...li.closest('ul').querySelectorAll('li')];
  ui.activeItem[list] = all.indexOf(li);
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
      else if (names.length > 1) select(list, [name]);  // a click on one of several keeps it alone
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
