#!/usr/bin/python3
"""Tagged music files made apart from our code, with the answers mutagen reads back from them:
python3 make_tag_fixtures.py OUTDIR. Audio by ffmpeg, MP4 items by mutagen and AtomicParsley, ID3v2.3
and 2.4 tags by mutagen, WAV INFO chunks by ffmpeg and "id3 " chunks by mutagen. Writes OUTDIR/expected.tsv: file, attribute name, value as mutagen sees it."""
import subprocess
import sys
from pathlib import Path

from mutagen import id3
from mutagen.mp3 import MP3
from mutagen.mp4 import MP4
from mutagen.flac import FLAC
from mutagen.oggvorbis import OggVorbis
from mutagen.asf import ASF, ASFDWordAttribute
from mutagen.wave import WAVE

out = Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)
rows = []


def ffmpeg(target, seconds, rate, codec):
    subprocess.run(['ffmpeg', '-v', 'error', '-y', '-f', 'lavfi', '-i', f'sine=frequency=440:sample_rate={rate}',
                    '-t', str(seconds), '-ac', '2'] + codec + [str(target)], check=True)


def played_seconds(path, rate):
    """The length ffmpeg's decoder delivers: what plays, without the encoder's delay and padding."""
    pcm = subprocess.run(['ffmpeg', '-v', 'error', '-i', str(path), '-f', 's16le', '-ac', '1', '-'],
                         stdout=subprocess.PIPE, check=True).stdout
    return len(pcm) / 2 / rate


def expect(name, values):
    for key, value in values.items():
        rows.append((name, key, str(value)))


def mp4_answers(name):
    """Our attribute names from mutagen's reading of the file."""
    f = MP4(out / name)
    t = f.tags or {}
    first = lambda key: t[key][0] if key in t else ''
    pair = lambda key, i: t[key][0][i] if key in t else 0
    genre = first('\xa9gen')
    if 'gnre' in t:  # mutagen turns gnre into ©gen itself on load; keep whichever it gives
        genre = first('gnre')
    day = first('\xa9day')
    digits = ''
    for ch in day:
        if not ch.isdigit():
            break
        digits += ch
    expect(name, {
        'Name': first('\xa9nam'), 'Artist': first('\xa9ART'), 'AlbumArtist': first('aART'),
        'Album': first('\xa9alb'), 'Comment': first('\xa9cmt'), 'Composer': first('\xa9wrt'),
        'Grouping': first('\xa9grp'), 'Genre': genre, 'BPM': first('tmpo') or 0,
        'TrackNumber': pair('trkn', 0), 'TotalTracks': pair('trkn', 1),
        'DiscNumber': pair('disk', 0), 'TotalDiscs': pair('disk', 1),
        'Year': int(digits) if digits else 0, 'Compilation': '1' if t.get('cpil') else '0',
        'Kind': 'AAC', '#rate': f.info.sample_rate, '#length': f'{f.info.length:.3f}'})


# MP4 items written by mutagen: texts with non-ASCII letters, numbers, flags.
ffmpeg(out / 'full.m4a', 2.5, 44100, ['-c:a', 'aac', '-b:a', '128k'])
m = MP4(out / 'full.m4a')
m['\xa9nam'] = ['Caf\u00e9 del Mar']
m['\xa9ART'] = ['Bj\u00f6rk & Band']
m['aART'] = ['Various Artists']
m['\xa9alb'] = ['\u65e5\u672c\u8a9e Album']
m['\xa9cmt'] = ['A comment']
m['\xa9wrt'] = ['The Composer']
m['\xa9grp'] = ['Group 1']
m['\xa9gen'] = ['Post-Rock']
m['tmpo'] = [132]
m['trkn'] = [(5, 12)]
m['disk'] = [(2, 3)]
m['\xa9day'] = ['2008-05-01']
m['cpil'] = True
m.save()
mp4_answers('full.m4a')

# A sparse file at 48 kHz: no track, disc, tempo or compilation items.
ffmpeg(out / 'sparse.m4a', 1.2, 48000, ['-c:a', 'aac'])
m = MP4(out / 'sparse.m4a')
m['\xa9nam'] = ['Only a name']
m['\xa9day'] = ['1999']
m.save()
mp4_answers('sparse.m4a')

# A standard genre as AtomicParsley stores it: the numeric "gnre" item.
ffmpeg(out / 'gnre.m4a', 1.0, 44100, ['-c:a', 'aac'])
subprocess.run(['AtomicParsley', str(out / 'gnre.m4a'), '--genre', 'Rock', '--title', 'Parsley Title',
                '--tracknum', '7/9', '--overWrite'], check=True, capture_output=True)
mp4_answers('gnre.m4a')


def mp3(name, version, frames):
    ffmpeg(out / name, 1.5, 44100, ['-c:a', 'libmp3lame', '-b:a', '128k', '-id3v2_version', '0', '-write_xing', '0'])
    f = MP3(out / name)
    f.add_tags()
    for frame in frames:
        f.tags.add(frame)
    f.save(v2_version=version)
    tags = MP3(out / name).tags
    text = lambda key: str(tags[key].text[0]) if key in tags else ''
    track, disc = text('TRCK'), text('TPOS')
    year = text('TDRC')  # mutagen reads a 2.3 TYER as TDRC
    expect(name, {
        'Name': text('TIT2'), 'Artist': text('TPE1'), 'Album': text('TALB'), 'AlbumArtist': text('TPE2'),
        'Composer': text('TCOM'), 'Grouping': text('TIT1'), 'BPM': text('TBPM'), 'Compilation': text('TCMP'),
        'Encoder': text('TSSE') or text('TENC'), 'SortName': text('TSOT'), 'SortArtist': text('TSOP'),
        'SortAlbum': text('TSOA'), 'SortAlbumArtist': text('TSO2'), 'SortComposer': text('TSOC'),
        'TrackNumber': track.split('/')[0], 'TotalTracks': track.split('/', 1)[1] if '/' in track else '',
        'DiscNumber': disc.split('/')[0], 'TotalDiscs': disc.rsplit('/', 1)[-1],
        'Year': year,  # the year frame's text as it stands: a 2.4 date whole
        'Genre': text('TCON'), 'Kind': 'MP3'})


common = [id3.TIT2(encoding=3, text='Gr\u00fc\u00dfe aus K\u00f6ln'), id3.TPE1(encoding=1, text='Artist \u00e9'),
          id3.TALB(encoding=0, text='Caf\u00e9 Latin-1'), id3.TPE2(encoding=3, text='Album Artist'),
          id3.TCOM(encoding=3, text='Composer'), id3.TIT1(encoding=3, text='Grouping'),
          id3.TBPM(encoding=3, text='96'), id3.TCMP(encoding=3, text='1'), id3.TSSE(encoding=3, text='LAME'),
          id3.TSOT(encoding=3, text='Title, The'), id3.TSOP(encoding=3, text='Artist, The'),
          id3.TSOA(encoding=3, text='Album, The'), id3.TSO2(encoding=3, text='Various'),
          id3.TSOC(encoding=3, text='Composer, The'), id3.TCON(encoding=3, text='Jazz')]
mp3('v24.mp3', 4, common + [id3.TRCK(encoding=3, text='3/12'), id3.TPOS(encoding=3, text='2'),
                            id3.TDRC(encoding=3, text='2015-06-07')])
mp3('v23.mp3', 3, common + [id3.TRCK(encoding=1, text='7'), id3.TPOS(encoding=3, text='1/2'),
                            id3.TYER(encoding=3, text='1987')])


def vorbis_comments(name, kind, opener, codec, comments):
    """Vorbis comments written by mutagen; the answers are mutagen's reading of them."""
    ffmpeg(out / name, 1.5, 44100, codec)
    f = opener(out / name)
    for key, value in comments.items():
        f[key] = value
    f.save()
    f = opener(out / name)
    first = lambda key: f[key][0] if key in f else ''
    track, disc = first('tracknumber'), first('discnumber')
    expect(name, {'#rate': f.info.sample_rate, '#length': '%.3f' % f.info.length,
                  'Name': first('title'), 'Artist': first('artist'), 'Album': first('album'),
                  'AlbumArtist': first('albumartist'), 'Composer': first('composer'), 'Genre': first('genre'),
                  'Year': first('date')[:4], 'TrackNumber': track.split('/')[0],
                  'TotalTracks': track.split('/', 1)[1] if '/' in track else first('tracktotal'),
                  'DiscNumber': disc.split('/')[0], 'TotalDiscs': first('disctotal'), 'Kind': kind})


vorbis_comments('tagged.flac', 'FLAC', FLAC, ['-c:a', 'flac'],
                {'title': 'Gr\u00fc\u00dfe', 'artist': 'Artist \u00e9', 'album': 'Album', 'albumartist': 'Various',
                 'composer': 'Composer', 'genre': 'Blues', 'date': '2011-04-02', 'tracknumber': '4/9',
                 'discnumber': '1', 'disctotal': '2'})
vorbis_comments('tagged.ogg', 'OGG', OggVorbis, ['-c:a', 'libvorbis'],
                {'title': 'Ogg Title', 'artist': 'Ogg Artist', 'album': 'Ogg Album', 'genre': 'Rock',
                 'date': '1999', 'tracknumber': '5', 'tracktotal': '11'})

def wma(name, metadata, numbers=None):
    """Windows Media attributes written by ffmpeg (numbers by mutagen, as typed attributes); the answers
    are mutagen's reading of the attributes under their own names."""
    args = ['-c:a', 'wmav2', '-b:a', '128k']
    for key, value in metadata.items():
        args += ['-metadata', f'{key}={value}']
    ffmpeg(out / name, 2.0, 44100, args)
    if numbers:
        f = ASF(out / name)
        for key, value in numbers.items():
            f[key] = [ASFDWordAttribute(value)]
        f.save()
    f = ASF(out / name)
    first = lambda key: str(f[key][0]) if key in f else ''
    expect(name, {'#rate': f.info.sample_rate, '#length': '%.3f' % played_seconds(out / name, f.info.sample_rate),
                  'BitRate': f.info.bitrate,
                  'Name': first('Title'), 'Artist': first('Author'), 'Album': first('WM/AlbumTitle'),
                  'TrackNumber': first('WM/TrackNumber'), 'Genre': first('WM/Genre'), 'Year': first('WM/Year'),
                  'Composer': first('WM/Composer'), 'AlbumArtist': first('WM/AlbumArtist'),
                  'BPM': first('WM/BeatsPerMinute'), 'Kind': '', 'Comment': '', 'Grouping': ''})


wma('tagged.wma', {'title': 'Gr\u00fc\u00dfe aus K\u00f6ln', 'artist': 'Artist \u00e9', 'album': '\u65e5\u672c\u8a9e Album',
                   'track': '4', 'genre': 'Blues', 'WM/Year': '2003', 'composer': 'The Composer',
                   'album_artist': 'Various', 'WM/BeatsPerMinute': '120', 'comment': 'not answered'})
wma('numbers.wma', {'title': 'Numbers'}, {'WM/TrackNumber': 11, 'WM/BeatsPerMinute': 88})

def wav(name, info=None, id3_frames=None):
    """A WAV file with a LIST/INFO chunk written by ffmpeg (the answers as ffprobe reads them) and/or an
    "id3 " chunk written by mutagen (the answers as mutagen reads them, standing over INFO's)."""
    args = ['-c:a', 'pcm_s16le']
    for key, value in (info or {}).items():
        args += ['-metadata', f'{key}={value}']
    ffmpeg(out / name, 1.0, 44100, args)
    probe = subprocess.run(['ffprobe', '-v', 'error', '-show_entries', 'format_tags', '-of', 'default=nw=1',
                            str(out / name)], stdout=subprocess.PIPE, text=True, check=True).stdout
    tags = dict(line[4:].split('=', 1) for line in probe.splitlines() if line.startswith('TAG:'))
    tags = {k.lower(): v for k, v in tags.items()}
    answers = {'Name': tags.get('title', ''), 'Artist': tags.get('artist', ''), 'Album': tags.get('album', ''),
               'Genre': tags.get('genre', '')}
    if id3_frames:
        f = WAVE(out / name)
        f.add_tags()
        for frame in id3_frames:
            f.tags.add(frame)
        f.save()
        t = WAVE(out / name).tags
        for key, frame in (('Name', 'TIT2'), ('Artist', 'TPE1'), ('Album', 'TALB'), ('Genre', 'TCON')):
            if frame in t:
                answers[key] = str(t[frame].text[0])
    answers.update({'#rate': 44100, 'Kind': 'WAVE', 'Year': '', 'Comment': ''})
    expect(name, answers)


wav('info.wav', {'title': 'Info Title', 'artist': 'Info Artist', 'album': 'Info Album', 'genre': 'Jazz'})
wav('id3.wav', None, [id3.TIT2(encoding=3, text='Gr\u00fc\u00dfe'), id3.TPE1(encoding=3, text='K\u00fcnstler'),
                      id3.TALB(encoding=3, text='\u65e5\u672c Album'), id3.TCON(encoding=3, text='Blues')])
wav('both.wav', {'title': 'Old Title', 'artist': 'Old Artist', 'album': 'Old Album'},
    [id3.TIT2(encoding=1, text='New Title'), id3.TPE1(encoding=1, text='New Artist')])

with open(out / 'expected.tsv', 'w', encoding='utf-8') as f:
    for row in rows:
        f.write('\t'.join(row) + '\n')
