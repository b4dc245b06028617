#!/usr/bin/python3
"""Writes equinoxes_pyephem.inc: the equinox moments of 1873-2150 by PyEphem
(Debian's python3-ephem, libastro), an ephemeris independent of the program's
own astronomy. Run by hand when the reference is to be made anew:

    /usr/bin/python3 tests/reference/make_equinox_reference.py > tests/reference/equinoxes_pyephem.inc

Each row: year; vernal equinox in seconds since 1970-01-01 00:00 UT and
PyEphem's Delta T (TT - UT) at that moment in seconds; the same for the
autumnal equinox.
"""
import ephem

EPOCH = ephem.Date('1970/1/1 00:00:00')


def row(moment):
    seconds = round((float(moment) - float(EPOCH)) * 86400.0)
    return seconds, ephem.delta_t(moment)


print('// Written by make_equinox_reference.py with PyEphem %s; do not edit.' % ephem.__version__)
print('// {year, vernal UT s since 1970, its Delta T s, autumnal UT s, its Delta T s}')
for year in range(1873, 2151):
    vernal = ephem.next_vernal_equinox('%d/1/1' % year)
    autumnal = ephem.next_autumnal_equinox('%d/6/1' % year)
    v, vdt = row(vernal)
    a, adt = row(autumnal)
    print('{%d, %dLL, %.1f, %dLL, %.1f},' % (year, v, vdt, a, adt))
