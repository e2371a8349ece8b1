// The sheet drawn from the server's view: tabs, every visible control of the active page at its
// place, and the sheet's buttons. Each gesture becomes an action of the scripts' vocabulary.
import { ui, $ } from './state.js';
import { q, plain, labelNodes, setLabel, mnemonic } from './text.js';
import { act } from './connection.js';
import { drawVariables, restoreList, focusByKey } from './varlists.js';

// Picture buttons show a small sign of what their picture shows; the caption is their tooltip
// and what a screen reader says.
const PICTURE_SIGNS = {
  vertical: '↕', horizontal: '↔', rectangle: '▭', pyramid: '△', obelisk: '⌂',
  'cap-simple': '⊥', 'cap-fancy': '⊤', 'cap-none': '│',
  顺时针: '↻', 逆时针: '↺',
  '第一个分区在 12 点钟方向': '12', '第一个分区在 3 点钟方向': '3',
  '第一个分区在 6 点钟方向': '6', '第一个分区在 9 点钟方向': '9',
  直线: '╱', 左步进: '┘', 居中步进: '┴', 右步进: '└', 左跳转: '⌟', 居中跳转: '⊥', 右跳转: '⌞',
  样条: '∿', '第 3 顺序 LaGrange': 'L3', '第 5 顺序 LaGrange': 'L5',
  简易框封装: '⊥', 精致框封装: '⊤', 无框封装: '│',
  简易误差条图封装: '⊥', 精致误差条图封装: '⊤', 无误差条图封装: '│',
  双向: '↕', 仅正方向: '↑', 仅负方向: '↓', 根据符号的方向: '±',
};

// What Alt+letter reaches on the page drawn last: letter -> the control's key and whether the
// letter clicks it (check boxes, radios, buttons) or only moves the focus there.
let mnemonics = new Map();

export function drawSheet(view) {
  const focused = document.activeElement?.dataset?.key || null;
  mnemonics = new Map();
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
    setLabel(b, title.trim());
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
  // One size across the tabs, as a property sheet has: the largest page seen so far.
  ui.pageSize.w = Math.max(ui.pageSize.w, view.page.w, 300);
  ui.pageSize.h = Math.max(ui.pageSize.h, view.page.h, 200);
  page.style.width = `${ui.pageSize.w}px`;
  page.style.height = `${ui.pageSize.h}px`;
  let lastText = '';
  let pendingMnemonic = null;
  let previous = null;
  let dialogFocus = null;  // the control the dialog put the focus on, if any
  const lists = [];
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
    if (c.kind === 'text') {
      lastText = plain(c.text);
      // A label's letter reaches the control that follows it.
      pendingMnemonic = mnemonic(c.text) || pendingMnemonic;
    }
    if (!el) continue;
    const r = c.rect;
    el.classList.add('c');
    el.dataset.control = c.name || '';
    el.dataset.kind = c.kind;
    el.dataset.id = String(c.id);
    el.style.left = `${r.x}px`;
    el.style.top = `${r.y}px`;
    el.style.width = `${r.w}px`;
    // A drop-down's rectangle includes its open list.
    el.style.height = el.tagName === 'SELECT' ? `${Math.min(r.h, 22)}px` : `${r.h}px`;
    page.append(el);
    // A greyed control says why on hover, on itself and on what it wraps.
    if (!c.enabled && c.why) {
      for (const t of [el, ...el.querySelectorAll('input, select, button, textarea')]) t.title = c.why;
      el.dataset.why = c.why;
    }
    const key = el.dataset.key || el.querySelector('[data-key]')?.dataset.key;
    if (key && c.kind !== 'text' && c.kind !== 'group') {
      const own = mnemonic(c.text);
      const clicks = ['check', 'radio', 'picture-radio', 'button', 'picture-button'].includes(c.kind);
      if (own && clicks && !mnemonics.has(own)) mnemonics.set(own, { key, click: true });
      else if (pendingMnemonic && !mnemonics.has(pendingMnemonic)) mnemonics.set(pendingMnemonic, { key, click: false });
      pendingMnemonic = null;
    }
    if (el.tagName === 'UL' && el.classList.contains('varlist')) lists.push(el);
    if (c.focused && key) dialogFocus = key;
  }
  lists.forEach(restoreList);
  const buttons = $('buttons');
  buttons.replaceChildren();
  for (const b of view.buttons) {
    const el = document.createElement('button');
    el.type = 'button';
    setLabel(el, b.label);
    el.disabled = !b.enabled;
    el.dataset.key = `button:${b.id}`;
    el.dataset.verb = b.verb;
    el.addEventListener('click', () => { if (b.verb) act(b.verb); });
    buttons.append(el);
    const m = mnemonic(b.label);
    if (m && !mnemonics.has(m)) mnemonics.set(m, { key: el.dataset.key, click: true });
  }
  if (dialogFocus) {
    focusByKey(dialogFocus);
  } else if (focused) {
    focusByKey(focused);
  }
}

// Alt+letter, as on the desktop: clicks the check box, radio or button of that letter, or moves
// the focus to the control its label names.
document.addEventListener('keydown', (e) => {
  if (!e.altKey || e.ctrlKey || e.metaKey || e.key.length !== 1) return;
  if ($('sheet').hidden || !$('modal-backdrop').hidden) return;
  const target = mnemonics.get(e.key.toLowerCase());
  if (!target) return;
  e.preventDefault();
  const el = focusByKey(target.key);
  if (el && target.click) el.click();
});

// A refusal the server names a control in ("browser:1: set 图表标题: ...") is shown by that control.
export function showRefusal(error) {
  for (const old of document.querySelectorAll('.refusal')) old.remove();
  if (!error) return '';
  const m = /^browser:\d+: (\w+) (?:"([^"]+)"|(\S+?)):? (.*)$/.exec(error);
  const message = m ? m[4].replace(/^[^:]*: /, '') : error.replace(/^browser:\d+: /, '');
  const name = m ? (m[2] || m[3]) : null;
  const el = name && document.querySelector(`#page [data-control="${CSS.escape(name)}"]`);
  if (el) {
    const bubble = document.createElement('div');
    bubble.className = 'refusal';
    bubble.setAttribute('role', 'alert');
    bubble.textContent = message;
    bubble.style.left = el.style.left;
    bubble.style.top = `${parseFloat(el.style.top) + parseFloat(el.style.height) + 2}px`;
    $('page').append(bubble);
  }
  return message;
}

// The bubble under a field that refuses what is being typed; gone once the text is taken.
function typedRefusal(el, message) {
  const id = `${el.dataset.key}:refusal`;
  document.getElementById(id)?.remove();
  el.removeAttribute('aria-describedby');
  if (!message) return;
  const bubble = document.createElement('div');
  bubble.className = 'refusal';
  bubble.id = id;
  bubble.setAttribute('role', 'alert');
  bubble.textContent = message;
  bubble.style.left = el.style.left;
  bubble.style.top = `${parseFloat(el.style.top) + parseFloat(el.style.height) + 2}px`;
  el.setAttribute('aria-describedby', id);
  $('page').append(bubble);
}

// Words for the controls that have no label on the page, by their script names.
const SPOKEN = {
  source: '变量 · Variables', x1: 'X1', x2: 'X2', y: 'Y', z: 'Z', panel: '面板 · Panels',
  '2d': '二维 · 2-D', '3d': '三维 · 3-D', rectangle: '矩形 · Rectangle', pyramid: '棱锥 · Pyramid',
  obelisk: '方尖碑 · Obelisk', 'cap-simple': 'T 形封装 · T cap', 'cap-fancy': '花式封装 · Fancy cap',
  'cap-none': '无封装 · No cap', 'cap-width-spin': '封装宽度 · Cap width',
  'start-slider': '起点 · Start', 'start-spin': '起点 · Start', 'intervals-spin': '区间数 · Intervals',
  'interval-level-spin': '区间级别 · Interval level', 'mean-level-spin': '均值级别 · Mean level',
  'collapse-spin': '合并 · Collapse', 'x1-spin': 'X1 长度 · X1 length', 'x2-spin': 'X2 长度 · X2 length',
  'y-spin': 'Y 长度 · Y length',
  baseline: '基线 · Baseline', layer: '图层 · Layer', method: '方法 · Method',
  'sort-summary': '排序统计 · Sort statistic', 'collapse-value': '合并值 · Collapse value',
  'interval-level': '区间级别 · Interval level', intervals: '区间数 · Intervals',
  'mean-level': '均值级别 · Mean level', start: '起点 · Start', width: '宽度 · Width',
  looks: '外观 · Looks',
  'color-mode': '颜色方式 · Colour mode', 'style-mode': '样式方式 · Style mode',
  coordinate: '坐标 · Coordinates', 'level-slider': '级别 · Level', level: '级别 · Level',
  'level-spin': '级别 · Level', vertical: '垂直 · Vertical', horizontal: '水平 · Horizontal',
  statistic: '统计 · Statistic', binding: '绑定 · Binding', summary: '统计量 · Statistic',
  arg1: '参数 1 · Argument 1', arg2: '参数 2 · Argument 2', tables: '参考表 · Reference tables',
  browse: '浏览 · Browse', refine: '细化 · Refine', 'report-spin': '不匹配数量 · Mismatches',
  'custom-height': '定制高度 · Custom height', height: '高度 · Height',
  'custom-diameter': '定制直径 · Custom diameter', diameter: '直径 · Diameter',
  'dot-value': '每点的值 · Value per dot', 'map-title': '地图标题 · Map title',
  'legend-title': '图注标题 · Legend title', geo: '地理变量 · Geographic variable',
  longitude: '经度 · Longitude', latitude: '纬度 · Latitude', key: '键 · Key',
  lookup: '参考 · Lookup', heights: '条高度 · Bar heights', category: '条类别 · Bar category',
  slice: '分区依据 · Slices', summaryvar: '分区摘要 · Summary variable', cluster: '聚类 · Cluster',
};

// What a person calls a control: its label, or our words for it.
export function nameOf(c) {
  return c.label || SPOKEN[c.name] || c.name;
}

function drawControl(c, lastText) {
  // Fields and lists are named by the label a person reads beside them (a script's name, such as
  // x1, only where nothing is written); their text is their value.
  const label = c.label || SPOKEN[c.name] || c.name || lastText;
  const key = `c:${c.name || c.id}`;
  const disable = (el) => { if (!c.enabled) el.disabled = true; };
  switch (c.kind) {
    case 'text': {
      const el = document.createElement('div');
      el.className = 'text';
      el.replaceChildren(...labelNodes(c.text));
      // Long notes wrap inside their place instead of being cut.
      if (c.rect.h > 20) el.classList.add('wrap');
      return el;
    }
    case 'group': {
      const el = document.createElement('fieldset');
      el.className = 'group';
      const legend = document.createElement('legend');
      legend.replaceChildren(...labelNodes(c.text));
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
      if (!plain(c.text)) input.setAttribute('aria-label', label);
      input.addEventListener('change', () => {
        if (c.kind === 'check') act(`set ${q(c.name)} ${input.checked ? 'on' : 'off'}`);
        else act(`click ${q(c.name)}`);
      });
      const text = document.createElement('span');
      text.className = 'choice-text';
      text.replaceChildren(...labelNodes(c.text));
      if (c.kind === 'picture-radio') {
        // A picture button: its sign above its caption, both inside its own place.
        const caption = plain(c.text);
        wrap.title = caption || label;
        wrap.classList.add('picture-choice');
        const sign = document.createElement('span');
        sign.className = 'sign';
        sign.setAttribute('aria-hidden', 'true');
        const last = c.name.split('/').pop();
        sign.textContent = PICTURE_SIGNS[last] ?? PICTURE_SIGNS[caption] ?? last.slice(0, 1).toUpperCase();
        // The caption shows where the picture leaves room for it, else it is the tooltip.
        if (c.rect.w < caption.length * 12 + 8 || c.rect.h < 30) text.classList.add('sr-only');
        wrap.append(input, sign, text);
      } else {
        wrap.append(input, text);
      }
      return wrap;
    }
    case 'button':
    case 'picture-button': {
      const el = document.createElement('button');
      el.type = 'button';
      if (plain(c.text)) el.replaceChildren(...labelNodes(c.text));
      else el.textContent = label;
      el.dataset.key = key;
      disable(el);
      el.addEventListener('click', () => { ui.returnFocus = key; act(`click ${q(c.name)}`); });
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
      if (c.refusal) {
        // A field of a whole-number range refuses as it is typed, in its own words, not only
        // when it is left.
        const outside = () => {
          const m = /^\s*(\d+)/.exec(el.value);
          const n = m ? Number(m[1].slice(0, 9)) : NaN;
          return el.value.trim() !== '' && !(n >= c.min && n <= c.max);
        };
        el.setAttribute('aria-invalid', String(outside()));
        el.addEventListener('input', () => {
          const bad = outside();
          el.setAttribute('aria-invalid', String(bad));
          typedRefusal(el, bad ? c.refusal : '');
        });
      }
      return el;
    }
    case 'measure': {
      // A length in its unit: the number to edit and the unit after it.
      const wrap = document.createElement('span');
      wrap.className = 'measure';
      const el = document.createElement('input');
      el.value = c.text;
      el.inputMode = 'decimal';
      el.dataset.key = key;
      el.setAttribute('aria-label', `${label} (${c.unit})`);
      disable(el);
      el.addEventListener('change', () => act(`set ${q(c.name)} ${q(el.value)}`));
      el.addEventListener('keydown', (e) => { if (e.key === 'Enter') el.blur(); });
      // The page's own label after the field names the unit; the field says it to a screen reader.
      wrap.append(el);
      return wrap;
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
      el.addEventListener('change', () => act(`set ${q(c.name)} #${el.value}`));
      return el;
    }
    case 'slider': {
      const wrap = document.createElement('span');
      wrap.className = 'slider';
      const el = document.createElement('input');
      el.type = 'range';
      el.min = String(c.min);
      el.max = String(c.max);
      el.value = String(c.position);
      el.dataset.key = key;
      el.setAttribute('aria-label', label);
      disable(el);
      // The readout shows the value the position stands for (a level of 95.0 at 950).
      const divisor = c.divisor || 1;
      const shown = (pos) => (divisor === 1 ? String(pos) : (Number(pos) / divisor).toFixed(String(divisor).length - 1));
      const value = document.createElement('output');
      value.textContent = shown(c.position);
      el.setAttribute('aria-valuetext', shown(c.position));
      el.addEventListener('input', () => {
        value.textContent = shown(el.value);
        el.setAttribute('aria-valuetext', shown(el.value));
      });
      el.addEventListener('change', () => act(`set ${q(c.name)} ${el.value}`));
      wrap.append(el, value);
      return wrap;
    }
    case 'spin': {
      // The arrows beside the field they step; the field shows the value.
      const wrap = document.createElement('span');
      wrap.className = 'spin';
      wrap.setAttribute('role', 'group');
      wrap.setAttribute('aria-label', label);
      for (const [sign, step, name] of [['▲', 1, '增加'], ['▼', -1, '减少']]) {
        const b = document.createElement('button');
        b.type = 'button';
        b.textContent = sign;
        b.setAttribute('aria-label', `${label} ${name}`);
        b.tabIndex = -1;
        const next = c.position + step;
        b.disabled = !c.enabled || next < c.min || next > c.max;
        b.addEventListener('click', () => act(`set ${q(c.name)} ${next}`));
        wrap.append(b);
      }
      wrap.dataset.key = key;
      return wrap;
    }
    case 'list':
    case 'check-list':
    case 'target':
      return drawVariables(c, label, key);
    default:
      return null;
  }
}
