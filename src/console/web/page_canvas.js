// SPDX-License-Identifier: GPL-2.0-or-later
// page_canvas.js: the screen. The canvas takes the largest 4:3 area the page leaves it,
// in whole device pixels, so that the frames drawn on it are crisp on any screen density;
// full screen shows it alone on the display.
//
//   canvasSize()        the canvas in device pixels, which the backend fits its picture to
//   frame(...)          the backend's frame: the lines of the fitted picture that changed
//   layout()            sizes the canvas to the page (again at every resize)
//   toggleFullScreen()  F11, Alt+Enter and the Full screen button
import { probe, say } from './page_probe.js';

const canvas = document.getElementById('screen');
// The element shows an OffscreenCanvas that takes the frames: its frames go to the
// browser's compositor as they are, without a paint and commit of the page's own, which
// in a software-composited browser was half of what a frame of one cell cost.
const surface = canvas.transferControlToOffscreen && window.OffscreenCanvasRenderingContext2D
  ? canvas.transferControlToOffscreen() : canvas;
const context = surface.getContext('2d', { alpha: false });
const picture = document.createElement('canvas');   // the fitted frame at its own size
const pictureContext = picture.getContext('2d', { alpha: false });
const frameBox = document.getElementById('frame');
const fullButton = document.getElementById('full');

export function canvasSize() { return [surface.width, surface.height]; }

// The room the on-screen pads take (page_touch.js) in CSS pixels: beside the canvas on a
// screen wider than tall, below it otherwise.
function padsRoom() {
  if (!document.body.classList.contains('touch')) return [0, 0];
  const left = document.getElementById('pad-left'), right = document.getElementById('pad-right');
  if (document.documentElement.clientHeight > document.documentElement.clientWidth) return [0, Math.max(left.offsetHeight, right.offsetHeight) + 8];
  return [left.offsetWidth + right.offsetWidth + 16, 0];
}

export function layout() {
  const ratio = window.devicePixelRatio || 1;
  // A television watching a room (#CODE?watch) shows the screen alone, as full screen does.
  const full = document.fullscreenElement === frameBox || document.body.classList.contains('watchmode');
  const help = full ? 0 : document.getElementById('below').offsetHeight + 24;
  const [padsWidth, padsHeight] = full ? [0, 0] : padsRoom();
  // The layout viewport, not innerWidth: a phone zooms out to show a canvas wider than
  // the screen, innerWidth grows with it and the canvas would keep its size.
  const viewWidth = document.documentElement.clientWidth, viewHeight = document.documentElement.clientHeight;
  const availableWidth = Math.max(64, (full ? viewWidth : viewWidth - 16 - padsWidth) * ratio);
  const availableHeight = Math.max(48, (viewHeight - help - padsHeight) * ratio);
  let height = Math.floor(Math.min(availableHeight, availableWidth * 3 / 4));
  let width = Math.floor(full ? availableWidth : Math.min(availableWidth, Math.round(height * 4 / 3)));
  if (full) height = Math.floor(availableHeight);
  if (surface.width !== width || surface.height !== height) {
    surface.width = width;
    surface.height = height;
    redrawLast();
  }
  canvas.style.width = (width / ratio) + 'px';
  canvas.style.height = (height / ratio) + 'px';
}

let last = null;   // the last frame: place and border, its pixels in picture

function drawLast() {
  context.fillStyle = '#' + last.border.toString(16).padStart(6, '0');
  context.fillRect(0, 0, surface.width, surface.height);
  context.imageSmoothingEnabled = false;
  context.drawImage(picture, 0, 0, last.width, last.height, last.x, last.y, last.placeWidth, last.placeHeight);
}

// After a resize the game draws the next frame at the new size; until then (and after
// the program's end) the last one is shown as near to that as a stretch gives.
function redrawLast() {
  if (!last) return;
  const height = Math.min(surface.height, Math.floor(surface.width * 3 / 4));
  const width = Math.round(height * 4 / 3);
  last = Object.assign({}, last, { x: (surface.width - width) >> 1, y: (surface.height - height) >> 1,
                                   placeWidth: width, placeHeight: height });
  drawLast();
}

// Lines first .. first + count - 1 of the fitted picture changed; the canvas repeats
// each line of it placeHeight / height times, which nearest sampling does exactly.
export function frame(pixels, width, height, first, count, x, y, placeWidth, placeHeight, border, whole) {
  if (picture.width !== width || picture.height !== height) {
    picture.width = width;
    picture.height = height;
    whole = true;
  }
  const image = new ImageData(pixels, width, height);
  if (whole) pictureContext.putImageData(image, 0, 0);
  else if (count > 0) pictureContext.putImageData(image, 0, 0, 0, first, width, count);
  last = { width, height, x, y, placeWidth, placeHeight, border };
  if (whole || !count) {
    drawLast();
  } else {
    const repeat = placeHeight / height;
    context.imageSmoothingEnabled = false;
    context.drawImage(picture, 0, first, width, count, x, y + first * repeat, placeWidth, count * repeat);
  }
  if (!probe.frames++) probe.firstFrameAt = performance.now();
}

// The last frame as the program made it, for the tests to hold against what the browser
// shows: the fitted picture (RGBA, base64), its place and the border.
probe.lastFrame = () => {
  if (!last) return null;
  const rgba = pictureContext.getImageData(0, 0, last.width, last.height).data;
  let text = '';
  for (let i = 0; i < rgba.length; i += 0x8000) text += String.fromCharCode.apply(null, rgba.subarray(i, i + 0x8000));
  return Object.assign({ rgba: btoa(text) }, last);
};

export function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else if (frameBox.requestFullscreen) frameBox.requestFullscreen().catch(() => say('Full screen is not allowed here.'));
}

fullButton.addEventListener('click', toggleFullScreen);
fullButton.addEventListener('mouseup', () => fullButton.blur());
window.addEventListener('resize', layout);
document.addEventListener('fullscreenchange', layout);
