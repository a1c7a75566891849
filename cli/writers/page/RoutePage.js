// The planned route on a Leaflet map, offline: the route's data (ROUTE, written by the program)
// drawn as switchable layers over a hillshade of the elevation model and a graticule, each
// waypoint's attributes in a popup, and the coverage gaps listed beside the map.
// Opened with "#selftest" after its address, the page checks itself and writes the results
// into an element with id "selftest" (what the tests read).
(function () {
  'use strict';
  var route = window.ROUTE;
  var map = L.map('map', {preferCanvas: false, zoomSnap: 0.25});
  var overlays = {};
  var counts = {};

  function latLng(position) { return [position[1], position[0]]; }
  function latLngs(positions) { return positions.map(latLng); }
  function layer(name) {
    var group = L.featureGroup();
    overlays[name] = group;
    counts[name] = 0;
    return group;
  }
  function add(group, name, item) {
    item.addTo(group);
    counts[name] += 1;
    return item;
  }
  function text(value, digits) {
    return value === null || value === undefined ? 'none' : Number(value).toFixed(digits);
  }
  function escaped(value) {
    return String(value).replace(/[&<>"]/g, function (c) {
      return {'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;'}[c];
    });
  }

  function waypointPopup(point) {
    var rows = [
      ['seq', point.seq],
      ['kind', point.kind],
      ['stripe', point.stripe >= 0 ? point.stripe + 1 : 'between stripes'],
      ['altitude', text(point.altitude, 1) + ' m (' + route.frame + ')'],
    ];
    if (point.height !== null) rows.push(['above sea level', text(point.height, 1) + ' m']);
    if (point.terrain !== null) rows.push(['ground', text(point.terrain, 1) + ' m']);
    if (point.actionType !== null) rows.push(['action type', point.actionType]);
    if (point.target) {
      rows.push(['target point', text(point.target[1], 6) + ', ' + text(point.target[0], 6) +
                 (point.target.length > 2 ? ', ' + text(point.target[2], 1) + ' m' : '')]);
    }
    rows.push(['position', text(point.lat, 6) + ', ' + text(point.lon, 6)]);
    return '<table class="attributes">' + rows.map(function (row) {
      return '<tr><th>' + escaped(row[0]) + '</th><td>' + escaped(row[1]) + '</td></tr>';
    }).join('') + '</table>';
  }

  // Layers, from the bottom up.
  if (route.hillshade) {
    var shade = layer('hillshade');
    add(shade, 'hillshade', L.imageOverlay(route.hillshade.image, route.hillshade.bounds,
                                           {opacity: 0.55, interactive: false}));
  }
  var graticule = layer('graticule');

  var swaths = layer('swaths');
  route.swaths.forEach(function (swath) {
    // A polygon per leg, filled nonzero so that the legs' overlaps are shaded once.
    add(swaths, 'swaths', L.polygon(swath.rings.map(function (ring) { return [latLngs(ring)]; }), {
      stroke: false, fillColor: route.colours.stripes[swath.stripe % route.colours.stripes.length],
      fillOpacity: 0.18, fillRule: 'nonzero', interactive: false}));
  });
  var gaps = layer('coverage gaps');
  route.gaps.forEach(function (gap) {
    gap.line = add(gaps, 'coverage gaps', L.polyline(latLngs(gap.positions), {
      color: route.colours.gap, weight: 9, opacity: 0.45}));
    gap.line.bindTooltip(gap.label);
  });
  var target = layer('target line');
  add(target, 'target line', L.polyline(latLngs(route.target), {
    color: route.colours.target, weight: 5, opacity: 0.6, interactive: false}));
  var aims = layer('aim lines');
  route.waypoints.forEach(function (point) {
    if (!point.target) return;
    add(aims, 'aim lines', L.polyline([[point.lat, point.lon], latLng(point.target)], {
      color: route.colours.aim, weight: 0.6, opacity: 0.35, interactive: false}));
  });

  // Each leg belongs to a stripe, to the feeder leg or to a connection between stripes.
  var connections = layer('connections');
  var feeder = layer('feeder');
  var stripes = [];
  for (var s = 0; s < route.stripeCount; ++s) stripes.push(layer('stripe ' + (s + 1)));
  var points = route.waypoints;
  for (var i = 0; i + 1 < points.length; ++i) {
    var a = points[i], b = points[i + 1];
    var leg = [[a.lat, a.lon], [b.lat, b.lon]];
    if (a.kind === 'feeder') {
      add(feeder, 'feeder', L.polyline(leg, {color: route.colours.feeder, weight: 2,
                                             dashArray: '2 4', interactive: false}));
    } else if (a.stripe < 0 || a.stripe !== b.stripe) {
      add(connections, 'connections', L.polyline(leg, {color: route.colours.transition,
                                                       weight: 1.5, dashArray: '6 4',
                                                       interactive: false}));
    }
  }
  // A stripe is drawn as its runs of consecutive points.
  for (var k = 0; k < points.length;) {
    var stripe = points[k].stripe;
    if (stripe < 0 || points[k].kind === 'feeder') { ++k; continue; }
    var run = [];
    while (k < points.length && points[k].stripe === stripe && points[k].kind !== 'feeder') {
      run.push([points[k].lat, points[k].lon]);
      ++k;
    }
    if (run.length > 1) {
      add(stripes[stripe], 'stripe ' + (stripe + 1), L.polyline(run, {
        color: route.colours.stripes[stripe % route.colours.stripes.length], weight: 2.2,
        interactive: false}));
    }
  }
  var trigger = layer('trigger on');
  route.trigger.forEach(function (segment) {
    add(trigger, 'trigger on', L.polyline(latLngs(segment), {color: route.colours.trigger,
                                                             weight: 7, opacity: 0.35,
                                                             interactive: false}));
  });

  var loops = layer('pre-turn loop points');
  var corners = layer('corner-route points');
  var waypoints = layer('waypoints');
  route.markers = {};
  points.forEach(function (point) {
    var group = waypoints, name = 'waypoints', style = {radius: 3, color: '#333333', weight: 1,
                                                        fillColor: '#ffffff', fillOpacity: 1};
    if (point.kind === 'preturn') {
      group = loops; name = 'pre-turn loop points';
      style = {radius: 3.5, color: route.colours.preturn, weight: 1.4, fillColor: '#ffffff',
               fillOpacity: 1};
    } else if (point.stripe < 0 && point.kind !== 'feeder') {
      group = corners; name = 'corner-route points';
      style = {radius: 4, color: '#333333', weight: 1.4, fillColor: '#ffffff', fillOpacity: 1};
    } else if (point.stripe >= 0) {
      style.color = route.colours.stripes[point.stripe % route.colours.stripes.length];
    }
    var marker = add(group, name, L.circleMarker([point.lat, point.lon], style));
    marker.bindPopup(waypointPopup(point));
    route.markers[point.seq] = marker;
  });

  var parts = layer('split-part boundaries');
  route.parts.forEach(function (boundary) {
    add(parts, 'split-part boundaries', L.circleMarker(latLng(boundary.position), {
      radius: 9, color: route.colours.part, weight: 3, fill: false}))
        .bindTooltip('part ' + boundary.part + ' starts here', {permanent: true,
                                                                direction: 'right'});
  });
  var ends = layer('home and start');
  var start = points[0];
  add(ends, 'home and start', L.circleMarker(latLng(route.home), {
    radius: 7, color: route.colours.home, weight: 2.5, fillColor: '#ffffff', fillOpacity: 1}))
      .bindTooltip('home');
  add(ends, 'home and start', L.circleMarker([start.lat, start.lon], {
    radius: 7, color: '#ffffff', weight: 1.5, fillColor: route.colours.home, fillOpacity: 1}))
      .bindTooltip('start');

  // "39.25° N": a graticule line's label, with as many decimals as its step needs.
  function degrees(value, step, positive, negative) {
    var decimals = Math.max(0, Math.ceil(-Math.log10(step) - 1e-9));
    var wrapped = ((value + 540) % 360) - 180;  // the page may draw longitudes beyond ±180
    var shown = positive === 'E' ? wrapped : value;
    return Math.abs(shown).toFixed(decimals) + '\u00b0 ' + (shown < 0 ? negative : positive);
  }
  function label(at, text, anchor) {
    L.marker(at, {interactive: false, keyboard: false,
                  icon: L.divIcon({className: 'graticule-label ' + anchor, html: text,
                                   iconSize: null})}).addTo(graticule);
  }

  // A light graticule at a round step for the view, with its labels, redrawn as the view
  // changes.
  function drawGraticule() {
    graticule.clearLayers();
    var bounds = map.getBounds();
    var span = Math.max(bounds.getEast() - bounds.getWest(), bounds.getNorth() - bounds.getSouth());
    var step = [10, 5, 2, 1, 0.5, 0.2, 0.1, 0.05, 0.02, 0.01, 0.005, 0.002, 0.001]
        .find(function (candidate) { return span / candidate >= 4; }) || 0.001;
    var style = {color: '#8a8a8a', weight: 0.6, opacity: 0.5, interactive: false};
    for (var lon = Math.floor(bounds.getWest() / step) * step; lon <= bounds.getEast();
         lon += step) {
      L.polyline([[bounds.getSouth(), lon], [bounds.getNorth(), lon]], style).addTo(graticule);
      label([bounds.getNorth(), lon], degrees(lon, step, 'E', 'W'), 'top');
    }
    for (var lat = Math.floor(bounds.getSouth() / step) * step; lat <= bounds.getNorth();
         lat += step) {
      L.polyline([[lat, bounds.getWest()], [lat, bounds.getEast()]], style).addTo(graticule);
      label([lat, bounds.getWest()], degrees(lat, step, 'N', 'S'), 'left');
    }
    counts.graticule = graticule.getLayers().length;
  }

  // The route fills the map, clear of the layer list and the legend on the right.
  var all = L.featureGroup([target, swaths, ends]);
  map.fitBounds(all.getBounds(), {paddingTopLeft: [30, 30], paddingBottomRight: [220, 30]});
  Object.keys(overlays).forEach(function (name) {
    if (counts[name] > 0 || name === 'graticule') overlays[name].addTo(map);
  });
  // Many small points would hide the route: then they are shown on demand.
  if (counts.waypoints > 300) map.removeLayer(waypoints);
  drawGraticule();
  map.on('moveend resize', drawGraticule);

  var shown = {};
  Object.keys(overlays).forEach(function (name) {
    if (counts[name] > 0 || name === 'graticule') shown[name + ' (' + (counts[name] || 0) + ')'] = overlays[name];
  });
  L.control.layers(null, shown, {collapsed: false, position: 'topright'}).addTo(map);
  L.control.scale({imperial: false, maxWidth: 160}).addTo(map);

  // The legend: a swatch per drawn kind of line and mark.
  var legend = L.control({position: 'bottomright'});
  legend.onAdd = function () {
    var box = L.DomUtil.create('div', 'legend');
    var rows = [['line', route.colours.target, 'target line']];
    for (var n = 0; n < route.stripeCount; ++n) {
      rows.push(['line', route.colours.stripes[n % route.colours.stripes.length],
                 'stripe ' + (n + 1) + (route.swaths.length ? ' and its swaths' : '')]);
    }
    if (counts.connections) rows.push(['dash', route.colours.transition, 'between stripes']);
    if (counts.feeder) rows.push(['dash', route.colours.feeder, 'feeder leg from home']);
    if (counts['pre-turn loop points']) rows.push(['dot', route.colours.preturn, 'pre-turn loop point']);
    if (counts['corner-route points']) rows.push(['dot', '#333333', 'corner-route point']);
    if (counts['aim lines']) rows.push(['line', route.colours.aim, 'aim line']);
    if (counts['trigger on']) rows.push(['band', route.colours.trigger, 'payload triggering']);
    if (counts['coverage gaps']) rows.push(['band', route.colours.gap, 'not imaged']);
    rows.push(['dot', route.colours.home, 'home and start']);
    box.innerHTML = rows.map(function (row) {
      return '<div><span class="key ' + row[0] + '" style="--colour:' + row[1] + '"></span>' +
             escaped(row[2]) + '</div>';
    }).join('');
    return box;
  };
  legend.addTo(map);

  // The coverage gaps, each zooming the map to itself.
  var list = document.getElementById('gap-list');
  if (route.coverage && route.gaps.length === 0) {
    list.outerHTML = '<p>None: the swaths image the whole target line.</p>';
  }
  route.gaps.forEach(function (gap) {
    var item = document.createElement('li');
    var link = document.createElement('a');
    link.href = '#';
    link.textContent = gap.label;
    link.addEventListener('click', function (event) {
      event.preventDefault();
      map.fitBounds(gap.line.getBounds().pad(0.5));
      gap.line.setStyle({opacity: 0.9});
      setTimeout(function () { gap.line.setStyle({opacity: 0.45}); }, 1500);
    });
    item.appendChild(link);
    list.appendChild(item);
  });

  if (window.location.hash === '#selftest') {
    var extent = all.getBounds();
    var report = {counts: counts, errors: window.ribbonErrors,
                  span: [extent.getEast() - extent.getWest(), extent.getNorth() - extent.getSouth()]};
    var first = route.markers[0];
    waypoints.addTo(map);
    map.setView(first.getLatLng(), map.getZoom());
    first._path.dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true}));
    var popup = document.querySelector('.leaflet-popup-content');
    report.popup = popup ? popup.textContent : null;
    report.gapItems = route.gaps.length ? list.children.length : 0;
    report.errors = window.ribbonErrors;
    var out = document.createElement('pre');
    out.id = 'selftest';
    out.textContent = JSON.stringify(report);
    document.body.appendChild(out);
  }
})();
