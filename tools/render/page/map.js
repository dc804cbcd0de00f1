// Shows the tiles of a world map: drag to pan, wheel or buttons to zoom, block
// coordinates of the pointer in the bar. map-data.js, written beside it with the tiles,
// says which dimensions, levels, tiles and markers there are; a script rather than a
// JSON file, so that the page works when opened from the disk as well as from a server.
(function () {
  'use strict';
  var TILE = 256;           // pixels a side of a tile; level 0 has one block per pixel
  var MIN_SCALE = 1 / 1024; // screen pixels per block at the farthest zoom
  var MAX_SCALE = 16;
  var data = window.GELVANE_MAP || { dimensions: [] };
  var map = document.getElementById('map');
  var tileLayer = document.getElementById('tiles');
  var markerLayer = document.getElementById('markers');
  var coords = document.getElementById('coords');
  var status = document.getElementById('status');
  var picker = document.getElementById('dimension');
  var view = { x: 0, z: 0, scale: 1 }; // the block at the middle and the zoom
  var current = null;                  // the dimension shown
  var levels = [];                     // per level, the set of tiles that exist
  var shown = {};                      // the tile images on the page, by path

  function key(x, y) { return x + ',' + y; }

  // The tiles of each level: level 0 from the data, each level above from the one below.
  function buildLevels(dimension) {
    var sets = [new Set()];
    dimension.tiles.forEach(function (t) { sets[0].add(key(t[0], t[1])); });
    for (var level = 1; level <= dimension.top; level++) {
      var above = new Set();
      sets[level - 1].forEach(function (k) {
        var p = k.split(',');
        above.add(key(Math.floor(p[0] / 2), Math.floor(p[1] / 2)));
      });
      sets.push(above);
    }
    return sets;
  }

  function levelFor(scale) {
    var level = Math.floor(Math.log2(1 / scale));
    return Math.max(0, Math.min(current.top, level));
  }

  function edges() {
    return { x: view.x - map.clientWidth / 2 / view.scale,
             z: view.z - map.clientHeight / 2 / view.scale };
  }

  function render() {
    if (!current) return;
    var level = levelFor(view.scale);
    var blocks = TILE * Math.pow(2, level); // blocks a side of one tile of this level
    var side = blocks * view.scale;        // its side on the screen
    var e = edges();
    var x0 = Math.floor(e.x / blocks), x1 = Math.floor((e.x + map.clientWidth / view.scale) / blocks);
    var y0 = Math.floor(e.z / blocks), y1 = Math.floor((e.z + map.clientHeight / view.scale) / blocks);
    var wanted = {};
    for (var ty = y0; ty <= y1; ty++) {
      for (var tx = x0; tx <= x1; tx++) {
        if (!levels[level].has(key(tx, ty))) continue;
        var path = current.folder + '/' + level + '/' + tx + '/' + ty + '.png';
        var img = shown[path];
        if (!img) {
          img = document.createElement('img');
          img.alt = '';
          img.draggable = false;
          img.src = path;
          tileLayer.appendChild(img);
          shown[path] = img;
        }
        img.style.left = Math.round((tx * blocks - e.x) * view.scale) + 'px';
        img.style.top = Math.round((ty * blocks - e.z) * view.scale) + 'px';
        img.style.width = img.style.height = Math.ceil(side) + 'px';
        wanted[path] = true;
      }
    }
    Object.keys(shown).forEach(function (path) {
      if (!wanted[path]) { tileLayer.removeChild(shown[path]); delete shown[path]; }
    });
    markerLayer.querySelectorAll('.marker').forEach(function (m) {
      m.style.left = Math.round((m.dataset.x - e.x) * view.scale) + 'px';
      m.style.top = Math.round((m.dataset.z - e.z) * view.scale) + 'px';
    });
    status.textContent = 'level ' + level + ', ' + Object.keys(wanted).length + ' tiles';
  }

  function showDimension(dimension) {
    current = dimension;
    levels = buildLevels(dimension);
    Object.keys(shown).forEach(function (path) { tileLayer.removeChild(shown[path]); });
    shown = {};
    markerLayer.textContent = '';
    dimension.markers.forEach(function (m) {
      var mark = document.createElement('div');
      mark.className = 'marker ' + m.kind;
      mark.dataset.x = m.x;
      mark.dataset.z = m.z;
      var label = document.createElement('span');
      label.textContent = m.label;
      mark.appendChild(label);
      mark.title = m.label + ' (' + Math.floor(m.x) + ', ' + Math.floor(m.z) + ')';
      markerLayer.appendChild(mark);
    });
    // The first view frames every tile of level 0.
    var b = dimension.bounds;
    var width = (b[2] - b[0] + 1) * TILE, height = (b[3] - b[1] + 1) * TILE;
    view.x = b[0] * TILE + width / 2;
    view.z = b[1] * TILE + height / 2;
    var fit = Math.min(map.clientWidth / width, map.clientHeight / height);
    view.scale = Math.max(MIN_SCALE, Math.min(1, Math.pow(2, Math.floor(Math.log2(fit)))));
    render();
  }

  // Zooms by factor keeping the block under screen point (px, py) where it is.
  function zoom(factor, px, py) {
    var scale = Math.max(MIN_SCALE, Math.min(MAX_SCALE, view.scale * factor));
    var bx = view.x + (px - map.clientWidth / 2) / view.scale;
    var bz = view.z + (py - map.clientHeight / 2) / view.scale;
    view.scale = scale;
    view.x = bx - (px - map.clientWidth / 2) / scale;
    view.z = bz - (py - map.clientHeight / 2) / scale;
    render();
  }

  function pointAt(clientX, clientY) {
    var r = map.getBoundingClientRect(), e = edges();
    var bx = Math.floor(e.x + (clientX - r.left) / view.scale);
    var bz = Math.floor(e.z + (clientY - r.top) / view.scale);
    coords.textContent = 'x ' + bx + ', z ' + bz;
  }

  var drag = null;
  map.addEventListener('pointerdown', function (ev) {
    drag = { x: ev.clientX, y: ev.clientY };
    map.classList.add('dragging');
    if (map.setPointerCapture) map.setPointerCapture(ev.pointerId);
  });
  map.addEventListener('pointermove', function (ev) {
    if (drag) {
      view.x -= (ev.clientX - drag.x) / view.scale;
      view.z -= (ev.clientY - drag.y) / view.scale;
      drag = { x: ev.clientX, y: ev.clientY };
      render();
    }
    pointAt(ev.clientX, ev.clientY);
  });
  ['pointerup', 'pointercancel'].forEach(function (name) {
    map.addEventListener(name, function () { drag = null; map.classList.remove('dragging'); });
  });
  map.addEventListener('wheel', function (ev) {
    ev.preventDefault();
    var r = map.getBoundingClientRect();
    zoom(ev.deltaY < 0 ? 2 : 0.5, ev.clientX - r.left, ev.clientY - r.top);
  }, { passive: false });
  document.getElementById('zoom-in').addEventListener('click', function () {
    zoom(2, map.clientWidth / 2, map.clientHeight / 2);
  });
  document.getElementById('zoom-out').addEventListener('click', function () {
    zoom(0.5, map.clientWidth / 2, map.clientHeight / 2);
  });
  window.addEventListener('resize', render);

  data.dimensions.forEach(function (d, i) {
    var option = document.createElement('option');
    option.value = i;
    option.textContent = d.name;
    picker.appendChild(option);
  });
  picker.addEventListener('change', function () { showDimension(data.dimensions[picker.value]); });
  if (data.dimensions.length) showDimension(data.dimensions[0]);
  else status.textContent = 'no tiles';
})();
