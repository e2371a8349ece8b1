// The command after OK or Paste: copied to the clipboard or saved as a text file.
import { $ } from './state.js';
import { exportResult } from './chart.js';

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

$('save').addEventListener('click', () => {
  const blob = new Blob([$('command').textContent + '\n'], { type: 'text/plain;charset=utf-8' });
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = 'command.sps';
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
  $('copied').textContent = '已保存 · Saved as command.sps';
});

for (const [id, kind, done] of [['export-svg', 'svg', '已导出 · Exported chart.svg'],
  ['export-png', 'png', '已导出 · Exported chart.png'], ['export-pdf', 'pdf', '已导出 · Exported chart.pdf'],
  ['export-spec', 'spec', '已导出 · Exported chart.vl.json']]) {
  $(id).addEventListener('click', async () => {
    const exported = await exportResult(kind, $('command').textContent);
    $('copied').textContent = exported === true ? done
      : exported ? `无法导出 · Not exported: ${exported}` : '无图表 · No chart to export';
  });
}
