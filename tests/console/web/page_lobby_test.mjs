// SPDX-License-Identifier: GPL-2.0-or-later
// The page's lobby on a server with --lobby, in Debian's chromium, headless: a page
// opened with ?name= makes a public room; another page shows it under "Open rooms" with
// that name (never the private room SECRET), takes a name typed into its field, joins
// from the list, and both pages' room lines name the two players as text; when it
// leaves, the maker's line says so.
//
//   node page_lobby_test.mjs PAGE SECRET
//
// Prints nothing and exits 0 when every check holds; otherwise names what failed.
import { Browser } from './chromium.mjs';

const [pageUrl, secret] = process.argv.slice(2);
const ANN = 'Ann <b>&amp;';   // markup in a name stays text

const text = (page, id) => page.evaluate(`document.getElementById(${JSON.stringify(id)}).textContent`);

async function check() {
  const browser = await Browser.start({ width: 1067, height: 900 });
  try {
    const ann = await browser.newPage(), bo = await browser.newPage();
    await ann.send('Page.navigate', { url: `${pageUrl}/?name=${encodeURIComponent(ANN)}` });
    await ann.until('window.zandrovia && zandrovia.lobby && zandrovia.lobby.shown', 'the lobby on the first page', 30);
    await ann.evaluate(`document.getElementById('public').checked = true; document.getElementById('new-room').click()`);
    await ann.until('window.zandrovia && zandrovia.join && zandrovia.join.seat === 1', 'seat 1 in the public room', 60);
    const code = await ann.evaluate('zandrovia.join.code');

    await bo.send('Page.navigate', { url: `${pageUrl}/` });
    await bo.until('window.zandrovia && zandrovia.lobby && zandrovia.lobby.shown', 'the lobby on the second page', 30);
    // The list is asked again every few seconds: the new room shows without a reload.
    await bo.until(`(zandrovia.lobby.rooms || []).some(r => r.code === ${JSON.stringify(code)})`, 'the public room in the list', 20);
    const listed = await text(bo, 'open-rooms');
    if (!listed.includes(ANN)) throw new Error(`the list does not name ${ANN}: "${listed}"`);
    if (await bo.evaluate(`document.querySelector('#open-rooms b') !== null`)) throw new Error('a name became markup in the list');
    const codes = await bo.evaluate('zandrovia.lobby.rooms.map(r => r.code)');
    if (codes.includes(secret) || codes.length !== 1) throw new Error(`the list holds ${codes}, not only ${code}`);
    // Typing goes into the name field, not to the game.
    await bo.evaluate(`(() => { const f = document.getElementById('name'); f.focus(); f.select(); })()`);
    await bo.send('Input.insertText', { text: 'Bo' });
    await bo.until(`document.getElementById('name').value === 'Bo'`, 'Bo in the name field', 5);
    await bo.evaluate(`[...document.querySelectorAll('#open-rooms li')].find(li => li.textContent.includes(${JSON.stringify(ANN)}))
                       .querySelector('button').click()`);
    await bo.until('window.zandrovia && zandrovia.join && zandrovia.join.seat === 2', 'seat 2 after Join in the list', 60);
    for (const [page, who] of [[ann, 'the maker'], [bo, 'the joiner']]) {
      await page.until(`document.getElementById('people').textContent.includes('player 2 Bo')`, `${who}'s room line naming Bo`, 20);
      const line = await text(page, 'people');
      if (!line.includes(`player 1 ${ANN}`)) throw new Error(`${who}'s room line: "${line}"`);
      if (await page.evaluate(`document.querySelector('#people b') !== null`)) throw new Error(`a name became markup for ${who}`);
      if (page.errors.length) throw new Error(`${who}'s page threw: ${page.errors.join('; ')}`);
    }
    if (!(await ann.evaluate(`zandrovia.people.news.includes('Bo joined')`))) throw new Error('the maker was not told Bo joined');
    if (await ann.evaluate(`document.getElementById('online').hidden === false`)) throw new Error('the lobby still shows in a room');
    // A page left leaves the room, and the others are told.
    await bo.send('Page.navigate', { url: 'about:blank' });
    await ann.until(`document.getElementById('people').textContent.includes('Bo left')`, 'the maker told that Bo left', 20);
    const after = await text(ann, 'people');
    if (after.includes('player 2')) throw new Error(`the room line after Bo left: "${after}"`);
  } finally {
    await browser.close();
  }
}

try {
  await check();
  process.exit(0);
} catch (error) {
  console.log(`FAIL: ${error.message}`);
  process.exit(1);
}
