// SPDX-License-Identifier: GPL-2.0-or-later
// The browser part of haproxy_tls_e2e.sh: pages opened over https through HAProxy make
// three rooms (#new, so wss://) that land on the three servers; into each a native
// headless client joins by its code, as player 2, through HAProxy; the page, player 1,
// leaves the language menu, and the native client must print a title screen the page
// showed. Then server a is sent SIGTERM: a new page's room goes elsewhere, a's room
// plays on (its page goes to the stage menu, the native client shows it too), and when
// the drain runs out its page and native client say the room ended with the server and
// offer no way back.
//
//   node haproxy_tls_test.mjs FRONT ZANDROVIA WORK a=PID b=PID c=PID
//
// FRONT is https://127.0.0.1:PORT (a certificate no one vouches for), WORK the folder
// of the servers' logs. Prints nothing and exits 0 when every check holds.
import { Browser } from '../console/web/chromium.mjs';
import { spawn } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';

const [front, zandrovia, work, ...pidArgs] = process.argv.slice(2);
const pids = Object.fromEntries(pidArgs.map(arg => arg.split('=')));
const sleep = ms => new Promise(r => setTimeout(r, ms));
const STOPPED = 'the server is stopping; the room ended with it';

function check(ok, what) { if (!ok) throw new Error(what); }

// A page in a room of its own, its screens recorded from its first one on.
async function makeRoom(browser) {
  const page = await browser.newPage();
  await page.send('Page.navigate', { url: `${front}/#new` });
  await page.until('window.zandrovia && zandrovia.frames > 0 && zandrovia.join.seat === 1', 'seat 1 in a new room', 30);
  await page.evaluate(`(() => {
    zandrovia.watchText();
    let text = zandrovia.text;
    window.screensSeen = new Set([text]);
    Object.defineProperty(zandrovia, 'text', { get: () => text, set: value => { text = value; screensSeen.add(value); } });
  })()`);
  const [code, address] = await page.evaluate('[zandrovia.join.code, zandrovia.join.address]');
  check(address === `${front.replace('https://', 'wss://')}/${code}`, `the page's room is ${address}`);
  return { page, code };
}

// A native client joining the room by its code through HAProxy: it prints the title
// once there and leaves, or (in the room to be drained) prints the stage menu too and
// stays until its server stops.
function nativeClient(code, stay) {
  const script = `${work}/native_${code}.script`;
  writeFileSync(script, `wait Gotta blast 'em all\nrun 1\nscreen\n${stay ? 'wait STAGE SELECT\nrun 1\nscreen\nrun 60\n' : ''}`);
  const child = spawn(zandrovia, ['--join', `${front.replace('https://', 'wss://')}/${code}`, '--insecure',
                                  '--headless', '--script', script], { stdio: ['ignore', 'pipe', 'pipe'] });
  const native = { out: '', err: '', status: null };
  child.stdout.on('data', chunk => { native.out += chunk; });
  child.stderr.on('data', chunk => { native.err += chunk; });
  native.ended = new Promise(resolve => child.on('exit', status => resolve(native.status = status)));
  return native;
}

async function until(condition, what, seconds) {
  for (const end = Date.now() + seconds * 1000; !condition(); await sleep(50))
    if (Date.now() > end) throw new Error(`${what}: not within ${seconds} s`);
}

// The native client's screen number index, which shows text, must be one the page showed.
async function sameScreen(room, native, index, text) {
  await until(() => native.out.split('--\n').length > index + 1 || native.status !== null,
              `the native client's screen ${index + 1} in ${room.code}`, 40);
  const screen = native.out.split('--\n')[index] || '';
  check(screen.includes(text),   // a failed wait prints its last screen, without the text
        `the native client in ${room.code} did not see "${text}": ${native.err}${screen}`);
  check(await room.page.evaluate(`screensSeen.has(${JSON.stringify(screen)})`),
        `the page never showed the native client's screen in ${room.code}:\n${screen}`);
}

async function run(browser) {
  await browser.send('Security.setIgnoreCertificateErrors', { ignore: true });
  const rooms = [];
  for (let i = 0; i < 3; ++i) rooms.push(await makeRoom(browser));   // one at a time: leastconn spreads them
  const ids = rooms.map(room => room.code[0]).sort().join('');
  check(ids === 'abc', `three rooms over https landed on ${ids}`);

  const natives = rooms.map(room => nativeClient(room.code, room.code[0] === 'a'));
  await until(() => natives.every(native => native.err.includes('\n') || native.status !== null),
              'every native client in its room', 30);
  natives.forEach((native, i) => check(native.err.startsWith(`${front.replace('https://', 'wss://')}/${rooms[i].code}\n`),
                                       `the native client joined ${native.err}, not ${rooms[i].code}`));
  // Player 1 leaves the language menu in every room at once: the logo plays ~17 s first.
  await Promise.all(rooms.map(async (room, i) => {
    await room.page.until('zandrovia.text.includes("1 = English")', `the language menu in ${room.code}`, 30);
    await room.page.key('1');
    await sameScreen(room, natives[i], 0, "Gotta blast 'em all");
  }));

  const drained = rooms.findIndex(room => room.code[0] === 'a');
  const { page } = rooms[drained], native = natives[drained];
  process.kill(Number(pids.a), 'SIGTERM');
  await until(() => readFileSync(`${work}/server_a.err`, 'utf8').includes('SIGTERM: draining'), 'server a draining', 10);
  await sleep(600);   // HAProxy's check (every 200 ms) sees the 503
  const late = await makeRoom(browser);
  check(late.code[0] !== 'a', `a new room while a drains: ${late.code}`);
  await page.key('Enter');   // the draining server's room plays on
  await sameScreen(rooms[drained], native, 1, 'STAGE SELECT');

  await page.until('zandrovia.ended !== null', 'the end of the drained room on its page', 20);
  const said = await page.evaluate('document.getElementById("status").textContent');
  check(said === `Left the room: ${STOPPED}.`, `the drained room's page says "${said}"`);
  await native.ended;
  check(native.status === 1 && native.err.includes(`left the room: ${STOPPED}\n`) && !native.err.includes('--join'),
        `the drained room's native client ended with ${native.status}: ${native.err}`);
  for (const other of natives.filter(n => n !== native)) {
    await other.ended;
    check(other.status === 0, `a native client of a running server ended with ${other.status}: ${other.err}`);
  }
  for (const room of [...rooms, late]) check(!room.page.errors.length, 'the page threw: ' + room.page.errors.join('; '));
}

const browser = await Browser.start({ width: 1067, height: 900 });
let status = 0;
try {
  await run(browser);
} catch (error) {
  console.log(`FAIL: ${error.message}`);
  status = 1;
} finally {
  await browser.close();
}
process.exit(status);
