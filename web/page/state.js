// What the page knows between requests: the open sheet, its last state, and what the person has
// selected or scrolled, which a redraw must keep.
export const ui = {
  sheetId: null,
  dialog: null,       // the dialog's name, to reopen it
  state: null,        // the server's last answer
  selection: { list: null, names: [] },  // what a drag or Enter on a target moves
  activeItem: {},     // list name -> index of the item the keyboard is on
  scroll: {},         // list key -> scrollTop
  sizes: {},          // list key -> size the person dragged it to
  pageSize: { w: 0, h: 0 },  // the largest page seen: the sheet keeps one size across its tabs
  helpSeen: 0,        // help requests already shown
  returnFocus: null,  // key of the control that raised a prompt
};

export const $ = (id) => document.getElementById(id);
