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

// The server's token, where it asks for one (beyond loopback): taken from the address it printed
// (`#token=...`), kept for the tab, and taken out of the address bar and its history. It goes in
// a header of each request, never in a cookie, which would reach every server of the host.
const TOKEN = 'kestgagv-token';
{
  const fromAddress = new URLSearchParams(location.hash.slice(1)).get('token') ||
    new URLSearchParams(location.search).get('token');
  if (fromAddress) {
    try { sessionStorage.setItem(TOKEN, fromAddress); } catch { /* private mode */ }
    window.kestgagvToken = fromAddress;
    history.replaceState(history.state, '', location.pathname);
  }
}
export function authHeaders(headers = {}) {
  let token = window.kestgagvToken;
  try { token = token || sessionStorage.getItem(TOKEN); } catch { /* none */ }
  return token ? { ...headers, 'X-Kestgagv-Token': token } : headers;
}
