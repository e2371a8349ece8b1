// Texts as a person reads them: mnemonic markers shown as an underlined letter, script
// arguments quoted.

// Script arguments are always quoted: \" a quote, \\ a backslash, \n a line break.
export function q(text) {
  return '"' + String(text).replace(/\\/g, '\\\\').replace(/"/g, '\\"').replace(/\n/g, '\\n') + '"';
}

// The label without its marker and trailing colon: "粘贴(&P)" -> "粘贴".
export const plain = (text) => text.replace(/\(&.\)/g, '').replace(/&(?!&)/g, '').replace(/[:：]\s*$/, '');

// The letter Alt reaches the control by, lower case, or null.
export function mnemonic(text) {
  const m = /\(&([^)])\)|&([^&\s])/.exec(text || '');
  return m ? (m[1] || m[2]).toLowerCase() : null;
}

// Nodes that show the text with its mnemonic letter underlined: "粘贴(&P)" -> 粘贴(P̲).
export function labelNodes(text) {
  const out = [];
  let rest = text || '';
  let marked = false;
  while (rest.length) {
    const i = rest.indexOf('&');
    if (i < 0 || i === rest.length - 1) { out.push(rest); break; }
    if (i > 0) out.push(rest.slice(0, i));
    if (rest[i + 1] === '&') { out.push('&'); rest = rest.slice(i + 2); continue; }
    const letter = rest[i + 1];
    if (!marked) {
      const u = document.createElement('u');
      u.textContent = letter;
      out.push(u);
      marked = true;
    } else {
      out.push(letter);
    }
    rest = rest.slice(i + 2);
  }
  return out;
}

// Puts the label into `el` and remembers its mnemonic on it.
export function setLabel(el, text) {
  el.replaceChildren(...labelNodes(text));
  const m = mnemonic(text);
  if (m) el.dataset.mnemonic = m;
  return el;
}
