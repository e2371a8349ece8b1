// Our own words for each dialog: what it makes (a short title that tells it from its
// neighbours in the gallery, and a description for its help), and the controls of the page the
// person is on, as the sheet names them.

// name: [short title, what it makes]
export const DIALOGS = {
  bar: ['条形图 · Bars', 'Bars of one statistic of Y (mean, median, a percentile, a count ...) for each category of X1, clustered or stacked by colour or pattern, with optional error bars.'],
  dot: ['点图 · Dots', 'A dot for each category of X1 at the value of a statistic of Y.'],
  line: ['线图 · Lines', 'A line through the statistic of Y across the categories of X1, one line for each colour or style.'],
  'drop-line': ['垂直线图 · Drop lines', 'Points of several statistics for each category, joined by a vertical line: the spread between groups at each category.'],
  ribbon: ['带状图 · Ribbons', 'Lines drawn as ribbons in three dimensions across X1, one for each category of X2.'],
  area: ['面积图 · Areas (with options)', 'Filled areas under the statistic of Y across X1, stacked by colour, with the area options page.'],
  'area-plain': ['面积图 · Areas', 'Filled areas under the statistic of Y across X1, from the bar-family sheet.'],
  pie: ['简单饼图 · Pie', 'One pie: a slice for each category, sized by a count or by the sum of a variable.'],
  'pie-clustered': ['复式饼图 · Pies by cluster', 'A pie for each category of the cluster variable, side by side.'],
  'pie-plotted': ['绘制饼图 · Pies on axes', 'Pies placed on X1 and Y axes: one for each combination of their categories.'],
  box: ['箱图 · Box plots', 'Boxes of Y for each category of X1: quartiles, whiskers within 1.5 box lengths, outliers and extremes beyond.'],
  'error-bar': ['误差条图 · Error bars', 'The mean of Y for each category with a confidence interval, or standard deviations or errors.'],
  'stacked-bar': ['堆积条图 · Stacked bars', 'Bars of a statistic for each category of X, divided into segments by a second variable.'],
  'stacked-bar-100': ['100% 堆积条图 · 100% stacked bars', 'Stacked bars in which each bar is scaled to 100%: the share of each segment.'],
  histogram: ['直方图 · Histogram', 'The distribution of one scale variable in bins, with an optional normal curve and panels.'],
  'frequency-polygon': ['频率多边形 · Frequency polygon', 'A histogram drawn as a line through the bins\' counts, optionally cumulative.'],
  scatter: ['散点图 · Scatter', 'A point for each case at X1 and Y, coloured or styled by groups, with fit lines and spikes.'],
  'map-bar': ['条形图地图 · Bars on a map', 'Small bar charts of several variables on each region of a map.'],
  'map-pie': ['饼图地图 · Pies on a map', 'A pie on each region of a map: the shares of a variable\'s categories there.'],
  'map-symbol': ['分级符号图 · Graduated symbols', 'A symbol on each region sized by its value.'],
  'map-dot': ['点密度图 · Dot density', 'Dots scattered in each region, one for so many units.'],
  'map-range': ['值范围图 · Ranges of values', 'Regions filled by the range (class) their value falls into: equal counts, equal sizes, natural breaks or standard deviations.'],
  'map-values': ['单值图 · Individual values', 'Regions filled by the category of a variable there.'],
  'map-multi': ['多主题图 · Several themes', 'Several themes on one map, each on a page of its own.'],
  'bar-map': ['条形图地图（图表） · Chart-style bar map', 'Bars of numbered heights on each region, from the chart-style creation sheet.'],
};

export function titleOf(name, caption) {
  return DIALOGS[name] ? DIALOGS[name][0] : caption;
}

// The help of a dialog: what it makes, its pages, and the controls of the page shown.
export function helpNodes(name, caption, view) {
  const nodes = [];
  const p = (text) => {
    const el = document.createElement('p');
    el.textContent = text;
    nodes.push(el);
  };
  p(`${caption}: ${DIALOGS[name] ? DIALOGS[name][1] : ''}`);
  if (view) {
    p(`页 · Pages: ${view.tabs.join(' · ')}`);
    const controls = view.controls.filter((c) => c.name && !c.sheetLevel);
    if (controls.length) {
      const h = document.createElement('p');
      h.textContent = `“${view.tabs[view.active]}” 页的控件 · Controls of this page:`;
      nodes.push(h);
      const ul = document.createElement('ul');
      for (const c of controls) {
        const li = document.createElement('li');
        li.textContent = `${c.name} (${KINDS[c.kind] || c.kind})${c.enabled ? '' : ' — 当前不可用 · not available now'}`;
        ul.append(li);
      }
      nodes.push(ul);
    }
  }
  p('变量从左侧列表拖到目标上；确定交出命令，粘贴交出命令但不关闭。 · Drag variables from the list onto the targets; OK hands the command over, Paste hands it over and keeps the sheet open.');
  return nodes;
}

const KINDS = {
  target: '目标 · target', list: '列表 · list', check: '复选框 · check box', radio: '单选 · choice',
  edit: '输入框 · field', measure: '长度 · length', combo: '下拉列表 · drop-down', 'drop-down': '下拉列表 · drop-down',
  'image-drop-down': '下拉列表 · drop-down', slider: '滑块 · slider', spin: '微调 · spin', button: '按钮 · button',
  'picture-button': '按钮 · button', 'picture-radio': '单选 · choice', 'check-list': '复选列表 · check list',
};
