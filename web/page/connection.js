// The connection to the server: requests one after the other in the order the person made them,
// a heartbeat while a sheet is open, the sheet closed when the page goes, and a failed request
// reported instead of silence.
import { ui, authHeaders } from './state.js';

let handlers = { onState: () => {}, onLost: () => {} };
export function connect(h) { handlers = h; }

const JSON_HEADERS = { 'Content-Type': 'application/json' };

export async function api(method, path, body) {
  const init = { method, headers: authHeaders() };
  if (body !== undefined) {
    init.headers = authHeaders(JSON_HEADERS);
    init.body = JSON.stringify(body);
  }
  const res = await fetch(path, init);
  let data = null;
  try { data = await res.json(); } catch { data = { error: res.statusText }; }
  return { status: res.status, data };
}

let pending = Promise.resolve();
let inFlight = 0;

// The body says whether a request is on its way (tests wait for "no").
function busy(delta) {
  inFlight += delta;
  document.body.dataset.busy = inFlight > 0 ? 'yes' : 'no';
}

function send(route, body) {
  if (!ui.sheetId) return pending;
  const id = ui.sheetId;
  busy(+1);
  pending = pending.then(async () => {
    if (id !== ui.sheetId) return;  // the sheet was left meanwhile
    try {
      const { status, data } = await api('POST', `/api/sheets/${id}/${route}`, body);
      if (id !== ui.sheetId) return;
      if (status === 404) handlers.onLost('closed');
      else if (status >= 500) handlers.onLost('server', data && data.error);
      else handlers.onState(data);
    } catch {
      if (id === ui.sheetId) handlers.onLost('network');
    } finally {
      busy(-1);
    }
  });
  return pending;
}

export const act = (script) => send('actions', { script });
export const answer = (button, fields) => send('answer', { button, fields });
window.kestgagvAct = act;  // for tests that cannot send gestures

// While a sheet is open the page says it still holds it; the server closes a sheet whose page
// fell silent.
const HEARTBEAT_MS = 15000;
let heartbeat = null;

export function holdSheet(id, dialog) {
  releaseSheet();
  ui.sheetId = id;
  ui.dialog = dialog;
  const beat = async () => {
    if (ui.sheetId !== id) return;
    try {
      const { status } = await api('POST', `/api/sheets/${id}/alive`, {});
      if (status === 404 && ui.sheetId === id) handlers.onLost('closed');
    } catch {
      if (ui.sheetId === id) handlers.onLost('network');
    }
  };
  beat();
  heartbeat = setInterval(beat, HEARTBEAT_MS);
}

// Closes the sheet on the server; `keepalive` lets the request outlive a page that is going.
export function releaseSheet() {
  clearInterval(heartbeat);
  heartbeat = null;
  const id = ui.sheetId;
  ui.sheetId = null;
  if (!id) return;
  fetch(`/api/sheets/${id}`, { method: 'DELETE', headers: authHeaders(JSON_HEADERS), keepalive: true }).catch(() => {});
}

// Closing, reloading or leaving the page closes its sheet.
window.addEventListener('pagehide', releaseSheet);
