// The help of a dialog: its own page (docs/help/NAME.md, served by kestgagv), and the pages and
// controls of the sheet as it stands.

import { nameOf } from './controls.js';

const pages = new Map();
function helpPage(name) {
  if (!pages.has(name)) {
    pages.set(name, fetch(`/help/${encodeURIComponent(name)}.md`).then((r) => (r.ok ? r.text() : ''))
      .catch(() => { pages.delete(name); return ''; }));
  }
  return pages.get(name);
}

// Text with **strong** parts, as nodes: never as markup.
function inline(text) {
  return text.split(/\*\*(.+?)\*\*/).map((part, i) => {
    if (i % 2 === 0) return document.createTextNode(part);
    const b = document.createElement('strong');
    b.textContent = part;
    return b;
  });
}

// The few forms the help pages use: a heading, paragraphs and a list.
function pageNodes(markdown) {
  const nodes = [];
  let list = null;
  for (const line of markdown.split('\n')) {
    if (line.startsWith('- ')) {
      if (!list) nodes.push(list = document.createElement('ul'));
      const li = document.createElement('li');
      li.append(...inline(line.slice(2)));
      list.append(li);
      continue;
    }
    list = null;
    if (!line.trim()) continue;
    const el = document.createElement(line.startsWith('# ') ? 'h3' : 'p');
    el.append(...inline(line.replace(/^# /, '')));
    nodes.push(el);
  }
  return nodes;
}

export async function helpNodes(name, caption, view) {
  const markdown = await helpPage(name);
  const nodes = markdown ? pageNodes(markdown) : [];
  const p = (text) => {
    const el = document.createElement('p');
    el.textContent = text;
    nodes.push(el);
  };
  if (!markdown) p(caption);
  if (view) {
    p(`页 · Pages: ${view.tabs.join(' · ')}`);
    const controls = view.controls.filter((c) => c.name && !c.sheetLevel && KINDS[c.kind]);
    if (controls.length) {
      const h = document.createElement('p');
      h.textContent = `“${view.tabs[view.active]}” 页的控件 · Controls of this page:`;
      nodes.push(h);
      const ul = document.createElement('ul');
      for (const c of controls) {
        const li = document.createElement('li');
        li.textContent = `${nameOf(c)} (${KINDS[c.kind] || c.kind})${c.enabled ? '' : ' — 当前不可用 · not available now'}`;
        ul.append(li);
      }
      nodes.push(ul);
    }
  }
  return nodes;
}

const KINDS = {
  target: '目标 · target', list: '列表 · list', check: '复选框 · check box', radio: '单选 · choice',
  edit: '输入框 · field', measure: '长度 · length', combo: '下拉列表 · drop-down', 'drop-down': '下拉列表 · drop-down',
  'image-drop-down': '下拉列表 · drop-down', slider: '滑块 · slider', spin: '微调 · spin', button: '按钮 · button',
  'picture-button': '按钮 · button', 'picture-radio': '单选 · choice', 'check-list': '复选列表 · check list',
};
