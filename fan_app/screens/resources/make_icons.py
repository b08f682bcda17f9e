#!/usr/bin/env python3
"""Regenerates the icon SVGs of this folder from the Material Design Icons
font that Debian ships (fonts-materialdesignicons-webfont, CC-BY / OFL).
The program never reads the font at run time: the SVGs are committed."""
import pathlib
import re

FONT = "/usr/share/fonts/svg/materialdesignicons-webfont/materialdesignicons-webfont.svg"
OUT = pathlib.Path(__file__).resolve().parent / "icons"

# Deep enough for white text on it and for blue text on white (WCAG AA, 4.5:1).
BLUE = "#1873D6"
DARK_BLUE = "#0E5AAE"
PALE_BLUE = "#D6E8FA"
PALE = "#B9C6D3"
# Icons need 3:1 against white and the pale blue of a selected row.
GREY = "#76838F"
WHITE = "#FFFFFF"
WARNING = "#E8590C"

# status icon name -> glyph
STATUS = {
    "any_timer": "timer",
    "humidity": "water-percent",
    "light": "lightbulb",
    "temperature": "thermometer",
    "alarm": "battery-alert",
    "external_switch": "toggle-switch",
    "motion": "run",
    "interval_ventilation": "autorenew",
    "silent_mode": "weather-night",
}

# status icons whose "on" state is a warning
WARNINGS = {"alarm"}

# plain icon file -> (glyph, colour)
PLAIN = {
    "menu": ("menu", WHITE),
    "back": ("arrow-left", WHITE),
    "eye": ("eye", GREY),
    "eye_off": ("eye-off", GREY),
    "room_humidity": ("water-percent", BLUE),
    "room_temperature": ("thermometer", BLUE),
    "help": ("information-outline", BLUE),
    "home": ("home", BLUE),
    "settings": ("settings", BLUE),
    "sensors": ("tune", BLUE),
    "modes": ("fan", BLUE),
    "timers": ("timer", BLUE),
    "reset": ("power", BLUE),
    "connection": ("lan-connect", BLUE),
    "list": ("format-list-bulleted", BLUE),
    "wifi": ("wifi", BLUE),
    "firmware": ("chip", BLUE),
    "information": ("information-outline", BLUE),
    "language": ("translate", BLUE),
    "check": ("check", BLUE),
    "arrow_down": ("chevron-down", GREY),
    "arrow_up": ("chevron-up", GREY),
    "alarm_large": ("battery-alert", WARNING),
    "add": ("plus-circle", BLUE),
    "search": ("magnify", BLUE),
    "edit": ("pencil", BLUE),
    "edit_disabled": ("pencil", PALE),
    "remove": ("delete", BLUE),
    "remove_disabled": ("delete", PALE),
}


def glyphs():
    text = pathlib.Path(FONT).read_text()
    found = {}
    for m in re.finditer(r'<glyph glyph-name="([^"]+)"[^>]*?\sd="([^"]*)"', text, re.S):
        found[m.group(1)] = m.group(2).strip()
    return found


def glyph_group(d, colour, extra=""):
    # Font outlines are y-up with the baseline 448 units below the top.
    return (f'<g transform="translate(0,448) scale(1,-1)" {extra}>'
            f'<path fill="{colour}" d="{d}"/></g>')


def svg(body, size=512):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {size} {size}" '
            f'width="{size}" height="{size}">{body}</svg>\n')


def write(name, content):
    (OUT / f"{name}.svg").write_text(content)


def power_button(d, running):
    if running:
        body = (f'<circle cx="256" cy="256" r="248" fill="{BLUE}" opacity="0.18"/>'
                f'<circle cx="256" cy="256" r="210" fill="{BLUE}"/>'
                f'<g transform="translate(96,96) scale(0.625) rotate(20,256,256)">'
                f'{glyph_group(d, WHITE)}</g>')
    else:
        body = (f'<circle cx="256" cy="256" r="236" fill="#F3F6F9" stroke="#D5DEE7" '
                f'stroke-width="16"/>'
                f'<g transform="translate(96,96) scale(0.625)">{glyph_group(d, GREY)}</g>')
    return svg(body)


def boost_ring(running):
    if running:
        body = ('<circle cx="256" cy="256" r="244" fill="#FFFFFF" opacity="0.16"/>'
                '<circle cx="256" cy="256" r="214" fill="#1668C4" stroke="#FFFFFF" '
                'stroke-width="18"/>')
    else:
        # Idle: a deeper disc in a pale ring, whose pale text still reads 4.5:1.
        body = (f'<circle cx="256" cy="256" r="214" fill="{DARK_BLUE}" stroke="{PALE_BLUE}" '
                f'stroke-width="12"/>')
    return svg(body)


def check_box(colour, checked):
    # A 2 px outline at the 24 px the indicator is drawn at; the tick stays inside the box.
    if checked:
        body = (f'<rect x="2" y="2" width="20" height="20" rx="4" fill="{colour}"/>'
                '<path d="M6.5 12.5 l3.5 3.5 l7.5 -8" fill="none" stroke="#FFFFFF" '
                'stroke-width="2.6" stroke-linecap="round" stroke-linejoin="round"/>')
    else:
        body = (f'<rect x="3" y="3" width="18" height="18" rx="3.5" fill="#FFFFFF" '
                f'stroke="{colour}" stroke-width="2"/>')
    return svg(body, 24)


def radio_button(colour, checked):
    dot = f'<circle cx="12" cy="12" r="5" fill="{colour}"/>' if checked else ""
    return svg(f'<circle cx="12" cy="12" r="9" fill="#FFFFFF" stroke="{colour}" '
               f'stroke-width="2"/>{dot}', 24)


def main():
    g = glyphs()
    OUT.mkdir(exist_ok=True)
    for name, glyph in STATUS.items():
        write(f"status_{name}_off", svg(glyph_group(g[glyph], GREY)))
        on = WARNING if name in WARNINGS else BLUE
        write(f"status_{name}_on", svg(glyph_group(g[glyph], on)))
    for name, (glyph, colour) in PLAIN.items():
        write(name, svg(glyph_group(g[glyph], colour)))
    write("power_off", power_button(g["fan"], running=False))
    write("power_on", power_button(g["fan"], running=True))
    write("boost_off", boost_ring(running=False))
    write("boost_on", boost_ring(running=True))
    for checked in (False, True):
        state = "on" if checked else "off"
        write(f"check_box_{state}", check_box(BLUE, checked))
        write(f"check_box_{state}_disabled", check_box(PALE, checked))
        write(f"radio_{state}", radio_button(BLUE, checked))
        write(f"radio_{state}_disabled", radio_button(PALE, checked))


if __name__ == "__main__":
    main()
